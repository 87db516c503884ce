// Abort: raises the silent exception.
#include "platform/rtl/exceptions.h"

void Abort() { throw EAbort("Operation aborted"); }
