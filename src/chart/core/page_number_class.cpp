#include "chart/core/page_number_class.h"

TClass PageNumToolClass = nullptr;
