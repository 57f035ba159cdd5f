// Writing filters back to "traffic.db": each filter's MAIN row, its rules when the user edits
// them, and the days and captured hosts that changed since the last save. The saver thread and
// the main view's shutdown save everything; the filter commands save one filter's row and rules.
#include "DatabaseManager.h"

#include "DbTransaction.h"
#include "DottedAddress.h"
#include "FilterFactory.h"
#include "FilterSnapshot.h"
#include "FilterWriter.h"
#include "SqlFormatBuffer.h"

#include <string>
#include <vector>

namespace
{
// Every filter of the program is a CFilter, whose lock guards what a save reads.
CFilter& Own(Filter& filter)
{
    return static_cast<CFilter&>(filter);
}

// A filter still open in the filter sheet reaches the file only once the user accepted it.
bool IsDraft(CFilter& filter)
{
    CTarnLocker::Guard hold(filter.GetLock());
    return filter.IsDraft();
}

// Rules hold ports as 16-bit values in network byte order; the file keeps them in host order.
int PortInHostOrder(int port)
{
    const unsigned value = static_cast<unsigned>(port) & 0xFFFF;
    return static_cast<int>(((value & 0xFF) << 8) | (value >> 8));
}

// One rule as its row holds it: two addresses (IP_FILTER) or two ports (PORT_FILTER) between
// its type and its action. Rules are copied under the filter's lock and written without it, so
// the packet worker never waits for the file.
template <typename Value> struct RuleRow
{
    int type;
    Value first;
    Value second;
    int action;
};

// Replaces the filter id's rows of table with rules, in rule order, in one step: a failure
// keeps the old ones.
template <typename Value>
void ReplaceRules(CTarnSQLiteDB& db, const char* table, int id,
                  const std::vector<RuleRow<Value>>& rules)
{
    CDbTransaction transaction(db);
    SqlFormatBuffer sql;
    db.RunSql(sql.Format("delete from %s where id = %d;", table, id));
    if (!rules.empty())
    {
        CTarnSQLiteStatement insert =
            db.MakeStatement(sql.Format("insert into %s values (?, ?, ?, ?, ?);", table));
        for (const RuleRow<Value>& rule : rules)
        {
            insert.BindValue(1, id);
            insert.BindValue(2, rule.type);
            insert.BindValue(3, rule.first);
            insert.BindValue(4, rule.second);
            insert.BindValue(5, rule.action);
            insert.Execute();
        }
        insert.Finalize();
    }
    transaction.Commit();
}
} // namespace

void CDatabaseManager::SaveAll(CFilterFactory& registry)
{
    CTarnLocker::Guard hold(*this);
    // Filters registered after the copy are saved next time; none of the copied ones can be
    // removed meanwhile, since removal takes this manager's lock first.
    std::vector<Filter*> filters;
    {
        CTarnLocker::Guard holdRegistry(registry.GetLock());
        filters.reserve(static_cast<size_t>(registry.GetCount()));
        for (int i = 0; i < registry.GetCount(); ++i)
            filters.push_back(registry.GetFilter(i));
    }
    if (m_bIndexesMissing)
        CreateIndexes();
    SizePageCache();
    CFilterWriter writer(m_db);
    for (Filter* filter : filters)
    {
        if (!IsDraft(Own(*filter)))
            Save(Own(*filter), CFilterSnapshot::kAll, writer);
    }
}

bool CDatabaseManager::Save(CFilter& filter, unsigned parts, CFilterWriter& writer)
{
    // The filter's lock is held only while its state is copied and while the marks are set, not
    // while the file is written: the packet worker counts under it. The row, the days and the
    // hosts land in one transaction, so the file never holds totals without the days and hosts
    // that make them up.
    const CFilterSnapshot snapshot = CFilterSnapshot::Take(filter, parts);
    if (snapshot.IsEmpty())
        return true;
    const bool written = Run(false,
                             [&]
                             {
                                 CDbTransaction transaction(m_db);
                                 writer.Write(snapshot);
                                 transaction.Commit();
                             });
    // Marks change only after COMMIT: after a failure every record keeps its marks, and the next
    // save writes the same again.
    if (written)
        snapshot.MarkWritten(filter);
    return written;
}

void CDatabaseManager::SaveFilter(Filter& filter)
{
    // A failed update keeps the stored flag, so the next save does not insert a second row of
    // the same id; a failed insert was rolled back, so the next save inserts it again.
    CTarnLocker::Guard hold(*this);
    CFilterWriter writer(m_db);
    Save(Own(filter), CFilterSnapshot::kRow, writer);
}

void CDatabaseManager::SaveIpParams(Filter& filter)
{
    int id;
    std::vector<RuleRow<std::string>> rules;
    {
        CTarnLocker::Guard holdFilter(Own(filter).GetLock());
        id = filter.GetId();
        for (int i = 0; i < filter.GetParamIpCount(); ++i)
        {
            const IFilterParamIp* rule = filter.GetParamIp(i);
            rules.push_back({rule->GetType(), DottedAddress(rule->GetIp1()),
                             DottedAddress(rule->GetIp2()), rule->GetAction()});
        }
    }
    Run(true, [&] { ReplaceRules(m_db, "IP_FILTER", id, rules); });
}

void CDatabaseManager::SavePortParams(Filter& filter)
{
    int id;
    std::vector<RuleRow<int>> rules;
    {
        CTarnLocker::Guard holdFilter(Own(filter).GetLock());
        id = filter.GetId();
        for (int i = 0; i < filter.GetParamPortCount(); ++i)
        {
            const IFilterParamPort* rule = filter.GetParamPort(i);
            rules.push_back({rule->GetType(), PortInHostOrder(rule->GetPort1()),
                             PortInHostOrder(rule->GetPort2()), rule->GetAction()});
        }
    }
    Run(true, [&] { ReplaceRules(m_db, "PORT_FILTER", id, rules); });
}

void CDatabaseManager::SaveHistory(Filter& filter)
{
    CTarnLocker::Guard hold(*this);
    CFilterWriter writer(m_db);
    Save(Own(filter), CFilterSnapshot::kDays, writer);
}

void CDatabaseManager::SaveHosts(Filter& filter)
{
    CTarnLocker::Guard hold(*this);
    CFilterWriter writer(m_db);
    Save(Own(filter), CFilterSnapshot::kHosts, writer);
}
