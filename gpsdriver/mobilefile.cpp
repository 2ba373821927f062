#include "gpsdriver/mobilefile.h"

bool LoadMobileFile(const std::string&, CMobileList&)
{
    return false;  // the archive form comes with the framework archive
}

bool SaveMobileFile(const std::string&, const CMobileList&)
{
    return false;
}
