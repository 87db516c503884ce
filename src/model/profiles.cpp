// The profile captions, read from the profile table.
#include "model/profiles.h"

std::string ProfileName(TProfile p) {
  const TProfileInfo* row = FindProfile(p);
  return row ? row->Caption : std::string();
}
