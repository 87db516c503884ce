// The page-number tool class, set only while the tool's unit is loaded.
#include "chart/core/page_number_class.h"

TClass PageNumToolClass = nullptr;
