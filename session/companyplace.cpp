/*
 * Makes a CompanyPlace either from folder names, with paths laid out by Locations and the system
 * clock, or from an open Session, copying its paths and clock.
 */
#include "session/companyplace.h"

#include "session/session.h"

#include <ctime>

namespace orv {

Date localToday()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, hence the added 1900 and 1.
    localtime_r(&t, &tm);
    return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

CompanyPlace CompanyPlace::of(const std::string &progDir, const std::string &settingsDir,
                              const std::string &company)
{
    Locations loc;
    loc.ProgDir = progDir;
    loc.BaseDir = settingsDir;
    loc.SysIni = settingsDir + "Orvane.ini";
    // Paths are joined by plain concatenation, so settingsDir must end with "/".
    return CompanyPlace{progDir, settingsDir, settingsDir + "tables", loc.CorpIni(company),
                        loc.DataDir(company), localToday};
}

CompanyPlace CompanyPlace::of(const Session &s)
{
    return CompanyPlace{s.loc.ProgDir, s.loc.BaseDir, s.loc.BaseDir + "tables",
                        s.corpIni, s.dataDir, s.today};
}

} // namespace orv
