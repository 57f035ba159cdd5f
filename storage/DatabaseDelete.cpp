// Deletes that follow the user's actions (a removed filter, the Clear commands) and the
// retention purge at start-up.
#include "DatabaseManager.h"

#include "DbTransaction.h"
#include "Filter.h"
#include "SqlFormatBuffer.h"
#include "UnixTime.h"

#include <cstdio>
#include <ctime>

namespace
{
// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day)
{
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

void CivilFromDays(int64_t days, int& year, int& month, int& day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = static_cast<int>(static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2));
}

// The cut-offs of the purge as the database writes its times, in local time: the local clock
// reading keepDays calendar days before now ("%Y-%m-%d %H:%M:%S") and its date ("%Y-%m-%d").
bool RetentionCutoffs(int64_t now, int keepDays, std::string& hostCutoff, std::string& dayCutoff)
{
    const __time64_t time = now;
    tm local{};
    if (_localtime64_s(&local, &time) != 0)
        return false;
    int year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                static_cast<unsigned>(local.tm_mday)) -
                      keepDays,
                  year, month, day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    dayCutoff = text;
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day,
                  local.tm_hour, local.tm_min, local.tm_sec);
    hostCutoff = text;
    return true;
}
} // namespace

void CDatabaseManager::DeleteFilter(int id)
{
    Run(true,
        [&]
        {
            // All five tables or none: rows left behind would pass to the next filter that gets
            // this id.
            CDbTransaction transaction(m_db);
            SqlFormatBuffer sql;
            for (const char* table : {"IP_FILTER", "PORT_FILTER", "HOSTS", "HISTORY", "MAIN"})
                m_db.RunSql(sql.Format("delete from %s where id = %d;", table, id));
            transaction.Commit();
        });
}

void CDatabaseManager::DeleteHosts(Filter& filter)
{
    Run(true,
        [&]
        {
            SqlFormatBuffer sql;
            m_db.RunSql(sql.Format("DELETE FROM %s WHERE id = %d;", "HOSTS", filter.GetId()));
        });
}

void CDatabaseManager::DeleteHistory(Filter& filter)
{
    Run(true,
        [&]
        {
            SqlFormatBuffer sql;
            m_db.RunSql(sql.Format("DELETE FROM %s WHERE id = %d;", "HISTORY", filter.GetId()));
        });
}

void CDatabaseManager::DeleteExpired(uint32_t keepDays)
{
    DeleteExpired(keepDays, GetUnixTime());
}

void CDatabaseManager::DeleteExpired(uint32_t keepDays, int64_t now)
{
    // No row is two thousand years old: a longer limit, such as a hand-set "forever" of up to
    // 0xFFFFFFFF days, keeps everything, and the dates need not be counted back that far.
    constexpr uint32_t kLongerThanAnyRow = 2000 * 366;
    if (keepDays > kLongerThanAnyRow)
        return;
    if (keepDays < 1)
        keepDays = 1;
    std::string hostCutoff;
    std::string dayCutoff;
    if (!RetentionCutoffs(now, static_cast<int>(keepDays), hostCutoff, dayCutoff))
        return; // a clock the C library cannot convert: better to keep everything
    Run(false,
        [&]
        {
            CDbTransaction transaction(m_db);
            {
                CTarnSQLiteStatement hosts =
                    m_db.MakeStatement("delete from HOSTS where UPDATED < ?;");
                hosts.BindValue(1, hostCutoff);
                hosts.Execute();
                CTarnSQLiteStatement days =
                    m_db.MakeStatement("delete from HISTORY where ID_DATE < ?;");
                days.BindValue(1, dayCutoff);
                days.Execute();
            }
            transaction.Commit();
        });
}
