// Everything the program saves comes back the same when the file is opened again and loaded.
#include "DatabaseTestSupport.h"
#include "FilterFactory.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// Adds one IP rule to the filter. Addresses go through inet_addr, so they are held in network byte
// order. A null second address is stored as 0, which is what the single-address rule below passes.
void AddIpRule(CFilter& filter, int type, const char* first, const char* second, int action)
{
    auto rule = filter.CreateParamIp();
    rule->SetType(type);
    rule->SetIp1(inet_addr(first));
    rule->SetIp2(second ? inet_addr(second) : 0);
    rule->SetAction(action);
    filter.AddParamIp(std::move(rule));
}

// Ports go through htons, so the filter holds them in network byte order. A single-port rule
// passes 0 as its second port.
void AddPortRule(CFilter& filter, int type, uint16_t first, uint16_t second, int action)
{
    auto rule = filter.CreateParamPort();
    rule->SetType(type);
    rule->SetPort1(htons(first));
    rule->SetPort2(htons(second));
    rule->SetAction(action);
    filter.AddParamPort(std::move(rule));
}

// The host is keyed by its address. SetIp writes the same address into the record. `last` becomes
// the record's last-update time.
void AddHost(CFilter& filter, const char* address, double received, double sent, int64_t last)
{
    IFilterHost* host = filter.AddHost(inet_addr(address));
    host->SetIp(inet_addr(address));
    host->SetReceived(received);
    host->SetSent(sent);
    host->SetLastUpdate(last);
}

// Marks the day as changed, the state counting leaves a day in, so the history save has it to
// write.
void AddDay(CFilter& filter, int64_t day, double received, double sent)
{
    IFilterHistory* item = filter.AddHistoryItem(day);
    item->SetReceived(received);
    item->SetSent(sent);
    item->SetModified(true);
}

// Everything a filter holds, as text, so two registries compare in one expectation. The host
// address counts only for a "Custom IP" filter, the MAC only for a "Custom MAC" one.
std::string Describe(Filter& filter)
{
    // Fields are streamed one after another. Any difference in a value, or in the order of rules,
    // days or hosts, changes the text and fails the comparison.
    std::ostringstream text;
    // The host type is printed as its number.
    text << filter.GetId() << " '" << filter.GetName() << "' type " << filter.GetHostType();
    if (filter.GetHostType() == Filter::kCustomIp)
        text << " ip " << filter.GetIp();
    if (filter.GetHostType() == Filter::kCustomMac)
        for (uint8_t byte : filter.GetMac())
            text << ' ' << int(byte);
    text << " store " << filter.GetStoreHosts() << " enabled " << filter.IsEnabled() << " recv "
         << filter.GetReceived() << " sent " << filter.GetSent() << "\n";
    for (int i = 0; i < filter.GetParamIpCount(); ++i)
    {
        IFilterParamIp* rule = filter.GetParamIp(i);
        text << "  ip " << rule->GetType() << ' ' << rule->GetIp1() << ' ' << rule->GetIp2() << ' '
             << rule->GetAction() << "\n";
    }
    for (int i = 0; i < filter.GetParamPortCount(); ++i)
    {
        IFilterParamPort* rule = filter.GetParamPort(i);
        text << "  port " << rule->GetType() << ' ' << rule->GetPort1() << ' ' << rule->GetPort2()
             << ' ' << rule->GetAction() << "\n";
    }
    for (int i = 0; i < filter.GetHistoryCount(); ++i)
    {
        IFilterHistory* day = filter.GetHistoryItem(i);
        text << "  day " << day->GetDay() << ' ' << day->GetReceived() << ' ' << day->GetSent()
             << "\n";
    }
    for (int i = 0; i < filter.GetHostCount(); ++i)
    {
        IFilterHost* host = filter.GetHost(i);
        text << "  host " << host->GetIp() << ' ' << host->GetReceived() << ' '
             << host->GetSent() << ' ' << host->GetLastUpdate() << "\n";
    }
    return text.str();
}

// Joins the filters in registry order, so filters that come back in another order also fail the
// comparison.
std::string Describe(CFilterFactory& registry)
{
    std::string text;
    for (int i = 0; i < registry.GetCount(); ++i)
        text += Describe(*registry.GetFilter(i));
    return text;
}

// Adds nothing of its own. OpenDatabase supplies manager, listener, path, Open and Rows.
class DatabaseRoundTrip : public OpenDatabase
{
};

TEST_F(DatabaseRoundTrip, WhatIsSavedLoadsBackEqualIncludingRuleOrder)
{
    Open();
    // Rounds the time down to a multiple of 86400. For example, 1780000000 % 86400 is 73600, so
    // day is 1779926400. Host times and the two days are offsets from that value.
    const int64_t day = 1'780'000'000 - 1'780'000'000 % 86400;

    CFilterFactory saved;
    CFilter* internet = saved.CreateNewFilter(true);
    // Non-ASCII characters and a single quote check that the name's text survives the save and
    // load unchanged.
    internet->SetName(u8"Internet \u2014 caf\u00e9's");
    AddIpRule(*internet, IFilterParamIp::kSubnet, "192.168.1.0", "255.255.255.0",
              IFilterParamIp::kExclude);
    AddIpRule(*internet, IFilterParamIp::kAddress, "8.8.8.8", nullptr, IFilterParamIp::kInclude);
    AddIpRule(*internet, IFilterParamIp::kRange, "10.0.0.250", "10.0.1.5", IFilterParamIp::kInclude);
    AddPortRule(*internet, IFilterParamPort::kRange, 20, 21, IFilterParamIp::kInclude);
    AddPortRule(*internet, IFilterParamPort::kSingle, 443, 0, IFilterParamIp::kExclude);
    internet->SetReceived(123456);
    internet->SetSent(789);
    AddHost(*internet, "8.8.8.8", 1000, 200, day + 3600);
    AddHost(*internet, "1.1.1.1", 50, 0, day + 7200);
    AddDay(*internet, day - 86400, 10, 20);
    AddDay(*internet, day, 30, 40);

    // A filter with no rules, hosts or days checks that empty lists also come back empty.
    CFilter* custom = saved.CreateNewFilter(false);
    custom->SetName("Server");
    custom->SetHostType(Filter::kCustomIp);
    custom->SetIp(inet_addr("10.0.0.5"));
    custom->SetStoreHosts(false);

    CFilter* mac = saved.CreateNewFilter(true);
    mac->SetName("Laptop");
    mac->SetHostType(Filter::kCustomMac);
    mac->SetMac({0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC});
    AddHost(*mac, "10.0.0.9", 1, 2, day + 60);

    for (int i = 0; i < saved.GetCount(); ++i)
    {
        Filter& filter = *saved.GetFilter(i);
        // Each kind of record has its own save call. All five run for every filter, so the file
        // holds everything Describe prints.
        manager.SaveFilter(filter);
        manager.SaveIpParams(filter);
        manager.SavePortParams(filter);
        manager.SaveHistory(filter);
        manager.SaveHosts(filter);
    }
    // The text after << is evaluated only when the assertion fails, so errors[0] is read only when
    // there is one.
    ASSERT_TRUE(listener.errors.empty()) << listener.errors[0].text;

    // A second manager reads the file from scratch, so the comparison covers what reached the
    // file, not the first manager's memory.
    CDatabaseManager reopened;
    reopened.SetListener(&listener);
    reopened.Open(path.c_str());
    CFilterFactory loaded;
    reopened.LoadFilters(loaded);
    ASSERT_TRUE(listener.errors.empty()) << listener.errors[0].text;

    EXPECT_EQ(Describe(loaded), Describe(saved));
    for (int i = 0; i < loaded.GetCount(); ++i)
    {
        SCOPED_TRACE(i);
        // A loaded filter counts as stored, so its next save updates its row rather than adding
        // one.
        EXPECT_TRUE(loaded.GetFilter(i)->IsStored());
    }
}
TEST_F(DatabaseRoundTrip, RemovingAFilterThroughTheRegistryDeletesItsRowsAndFreesItsId)
{
    Open();
    CFilterFactory registry;
    // With the manager as its store, the registry's SaveFilter and RemoveFilter write to the file.
    registry.SetStore(&manager);
    for (int i = 0; i < 3; ++i)
    {
        CFilter* filter = registry.CreateNewFilter(true);
        AddIpRule(*filter, IFilterParamIp::kAddress, "8.8.8.8", nullptr, IFilterParamIp::kInclude);
        AddPortRule(*filter, IFilterParamPort::kSingle, 80, 0, IFilterParamIp::kInclude);
        AddHost(*filter, "8.8.8.8", 1, 2, 1000);
        AddDay(*filter, 86400, 1, 2);
        registry.SaveFilter(*filter);
        manager.SaveHistory(*filter);
        manager.SaveHosts(*filter);
    }
    // Removes the middle filter. The expected IDs below show the three filters were given IDs 0, 1
    // and 2.
    registry.RemoveFilter(registry.GetFilter(1));

    for (const char* table : {"MAIN", "IP_FILTER", "PORT_FILTER", "HISTORY", "HOSTS"})
    {
        SCOPED_TRACE(table);
        const std::string ids = Rows((std::string("select distinct ID from ") + table +
                                      " order by ID").c_str());
        // The expected text also goes through Rows, so both sides use the same row format.
        EXPECT_EQ(ids, Rows("select 0 union select 2"));
    }
    // The freed ID 1 is handed out again to the next new filter.
    EXPECT_EQ(registry.CreateNewFilter(false)->GetId(), 1);
    EXPECT_TRUE(listener.errors.empty());
}
} // namespace
