#include <ctime>

#include "ui/CommonFunction.h"

int64_t CommonFunction::getEntryReleaseDate() {
    std::tm release{};
    release.tm_year = 2013 - 1900;
    release.tm_mon = 9 - 1;
    release.tm_mday = 9;
    release.tm_hour = 0;
    release.tm_min = 0;
    release.tm_sec = 0;
    release.tm_isdst = -1;  // let the system decide whether daylight saving applies
    return static_cast<int64_t>(std::mktime(&release));
}
