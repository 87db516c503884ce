// Base64 (the standard alphabet, '=' as fill, no line breaks), as HTTP Basic
// authorisation sends the user name and password.
#pragma once

#include <string>

// The bytes of text as base64.
std::string EncodeBase64(const std::string& text);
