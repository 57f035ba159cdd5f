// A filter: a named counter of the IPv4 traffic of one host (this computer, an IP address or a
// MAC address), narrowed by ordered IP and port rules, with received and sent totals, the remote
// hosts it counted and one record per day. Every subsystem reaches filters through `Filter`;
// `CFilter` is its one implementation, created by the filter registry.
#pragma once

#include "FilterHost.h"
#include "FilterParamIp.h"
#include "FilterParamPort.h"
#include "HistoryCache.h"
#include "HostCache.h"
#include "PacketItem.h"
#include "TarnLocker.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFilterFactory;

// What the packet worker learns once per packet and hands to every filter.
struct PacketContext
{
    int64_t now; // seconds since 1970, UTC
    // Whether the packet's source and destination are among this computer's own addresses.
    bool sourceIsLocal;
    bool destinationIsLocal;
};

// Callers hold the filter's lock (CFilter::GetLock) around every read and write, except where a
// method says it takes the lock itself.
class Filter
{
public:
    enum HostType
    {
        kMyComputer = 0,
        kCustomIp = 1,
        kCustomMac = 2,
    };

    virtual ~Filter() = default;

    virtual void SetId(int id) = 0;
    virtual int GetId() const = 0;
    virtual void SetName(const char* utf8) = 0; // null gives an empty name
    virtual std::string GetName() const = 0;    // UTF-8
    virtual void SetReceived(double bytes) = 0;
    virtual double GetReceived() const = 0;
    virtual void SetSent(double bytes) = 0;
    virtual double GetSent() const = 0;
    virtual void SetIp(uint32_t address) = 0; // the "Custom IP" host, network byte order
    virtual uint32_t GetIp() const = 0;
    virtual void SetMac(const std::vector<uint8_t>& mac) = 0; // the "Custom MAC" host
    virtual std::vector<uint8_t> GetMac() const = 0;
    virtual void SetHostType(int type) = 0;
    virtual int GetHostType() const = 0;
    virtual void SetStoreHosts(bool store) = 0; // captured hosts are written to the database
    virtual bool GetStoreHosts() const = 0;
    virtual void SetEnabled(bool enabled) = 0; // counting (resumed) or not (suspended)
    virtual bool IsEnabled() const = 0;
    virtual void SetStored(bool stored) = 0; // the filter has its database row
    virtual bool IsStored() const = 0;

    // A new rule of type -1, values 0 and action 0, not yet in the filter.
    virtual std::unique_ptr<IFilterParamIp> CreateParamIp() const = 0;
    virtual void AddParamPort(std::unique_ptr<IFilterParamPort> rule) = 0; // takes the lock
    virtual void AddParamIp(std::unique_ptr<IFilterParamIp> rule) = 0;     // takes the lock
    virtual int GetParamIpCount() const = 0;
    virtual IFilterParamIp* GetParamIp(int index) const = 0; // null outside the list
    virtual std::unique_ptr<IFilterParamPort> CreateParamPort() const = 0;
    virtual int GetParamPortCount() const = 0;
    virtual IFilterParamPort* GetParamPort(int index) const = 0; // null outside the list

    // The loader's entries: the day's or address's record, created when missing and appended to
    // the order.
    virtual IFilterHistory* AddHistoryItem(int64_t day) = 0;
    virtual int GetHistoryCount() = 0;
    virtual IFilterHistory* GetHistoryItem(int position) = 0; // null outside the order
    virtual IFilterHost* AddHost(uint32_t address) = 0;
    virtual int GetHostCount() = 0;
    virtual IFilterHost* GetHost(int position) = 0; // null outside the order

    virtual double GetTotal() const = 0; // received + sent
};

class CFilter final : public Filter
{
public:
    CFilter() : m_hosts(m_lock), m_history(m_lock) {}
    CFilter(const CFilter&) = delete;
    CFilter& operator=(const CFilter&) = delete;

    void SetId(int id) override { m_nId = id; }
    int GetId() const override { return m_nId; }
    void SetName(const char* utf8) override { m_name = utf8 ? utf8 : ""; }
    std::string GetName() const override { return m_name; }
    void SetReceived(double bytes) override { m_received = bytes; }
    double GetReceived() const override { return m_received; }
    void SetSent(double bytes) override { m_sent = bytes; }
    double GetSent() const override { return m_sent; }
    void SetIp(uint32_t address) override { m_address = address; }
    uint32_t GetIp() const override { return m_address; }
    void SetMac(const std::vector<uint8_t>& mac) override { m_mac = mac; }
    std::vector<uint8_t> GetMac() const override { return m_mac; }
    void SetHostType(int type) override { m_hostType = type; }
    int GetHostType() const override { return m_hostType; }
    void SetStoreHosts(bool store) override { m_bStoreHosts = store; }
    bool GetStoreHosts() const override { return m_bStoreHosts; }
    void SetEnabled(bool enabled) override { m_bEnabled = enabled; }
    bool IsEnabled() const override { return m_bEnabled; }
    void SetStored(bool stored) override { m_bStored = stored; }
    bool IsStored() const override { return m_bStored; }

    std::unique_ptr<IFilterParamIp> CreateParamIp() const override;
    void AddParamPort(std::unique_ptr<IFilterParamPort> rule) override;
    void AddParamIp(std::unique_ptr<IFilterParamIp> rule) override;
    int GetParamIpCount() const override { return static_cast<int>(m_paramsIp.size()); }
    IFilterParamIp* GetParamIp(int index) const override;
    std::unique_ptr<IFilterParamPort> CreateParamPort() const override;
    int GetParamPortCount() const override { return static_cast<int>(m_paramsPort.size()); }
    IFilterParamPort* GetParamPort(int index) const override;

    IFilterHistory* AddHistoryItem(int64_t day) override { return m_history.AddDay(day); }
    int GetHistoryCount() override { return m_history.GetCount(); }
    IFilterHistory* GetHistoryItem(int position) override { return m_history.GetAt(position); }
    IFilterHost* AddHost(uint32_t address) override { return m_hosts.Add(address); }
    int GetHostCount() override { return m_hosts.GetCount(); }
    IFilterHost* GetHost(int position) override { return m_hosts.GetAt(position); }

    double GetTotal() const override { return m_received + m_sent; }

    // Counts one packet when the filter is enabled, its host sent or received it, and its rules
    // admit the remote address and port: adds the IP total length to a total, to the remote
    // host's record and to the day of context.now. Returns the host's record, or null when the
    // packet does not count here. Takes the lock itself.
    CFilterHost* AddPacket(const PacketItem& packet, const PacketContext& context);
    // The same at time now (or the current time), asking the adapter manager which addresses are
    // local.
    CFilterHost* AddPacket(const PacketItem& packet, int64_t now);
    CFilterHost* AddPacket(const PacketItem& packet);
    // Counts count packets in their order as AddPacket counts each, holding the lock once;
    // hosts[i] receives packet i's host record or null. The packet worker's way in: the lookups
    // of a batch's hosts overlap instead of each waiting for memory in turn.
    void AddPackets(const PacketItem* packets, const PacketContext* contexts, size_t count,
                    CFilterHost** hosts);
    // AddPackets for a caller that holds the lock: the packet worker, which reads the time only
    // once it has it.
    void AddPacketsHeld(const PacketItem* packets, const PacketContext* contexts, size_t count,
                        CFilterHost** hosts);

    // Whether address belongs to the filter's host: the "Custom IP" address, or else one of this
    // computer's addresses, which isLocal tells (the worker asks the adapter manager once a
    // packet for every filter).
    bool IsOwnAddress(uint32_t address, bool isLocal) const;
    bool CheckParamsIp(uint32_t address) const;
    bool CheckParamsPort(uint16_t port) const; // port in network byte order
    void ClearParamsIp();                      // takes the lock
    void ClearParamsPort();                    // takes the lock

    // A new filter with copies of this one's rules, name, host and store-hosts flag, disabled,
    // unstored, a draft, without totals, hosts or days, registered in the registry that holds this
    // one under the smallest id unused there. Null when this one is not registered.
    CFilter* Clone();

    // The registry that holds the filter: set by the registry as it registers it, before any
    // other thread can reach it; null before.
    void SetRegistry(CFilterFactory* registry) { m_pRegistry = registry; }
    CFilterFactory* GetRegistry() const { return m_pRegistry; }

    // Both collections are guarded by the filter's own lock: their GetLock() is GetLock().
    CHostCacheImpl<CFilterHost>& GetHosts() { return m_hosts; }
    CHistoryCache& GetHistory() { return m_history; }
    CTarnLocker& GetLock() const { return m_lock; }

    // A filter the user is still creating in the filter sheet (Add, Clone): the saves of all
    // filters pass it by until the sheet ends with OK, so that the file never holds a filter the
    // user did not accept. Set before the filter is registered, cleared under its lock.
    void SetDraft(bool draft) { m_bDraft = draft; }
    bool IsDraft() const { return m_bDraft; }

private:
    // Whether the packet counts here and, when it does, its remote address and direction.
    bool Admits(const PacketItem& packet, const PacketContext& context, uint32_t& remote,
                bool& sent) const;
    void Count(CFilterHost& host, const PacketItem& packet, const PacketContext& context,
               bool sent);

    mutable CTarnLocker m_lock; // first: the collections are built on it
    std::vector<std::unique_ptr<IFilterParamIp>> m_paramsIp;
    std::vector<std::unique_ptr<IFilterParamPort>> m_paramsPort;
    CHostCacheImpl<CFilterHost> m_hosts;
    CHistoryCache m_history;
    int m_nId = 0;
    std::string m_name;
    double m_received = 0;
    double m_sent = 0;
    uint32_t m_address = 0;
    bool m_bStoreHosts = true;
    bool m_bEnabled = false;
    bool m_bStored = false;
    bool m_bDraft = false;
    int m_hostType = kMyComputer;
    std::vector<uint8_t> m_mac;
    CFilterFactory* m_pRegistry = nullptr;
};
