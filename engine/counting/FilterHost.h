// One remote host counted by a filter ("Captured IP"): its totals, last packet time and name.
// The owning filter's lock guards every field.
#pragma once

#include "Storable.h"

#include <cstdint>
#include <memory>
#include <string>

class Filter;

class IFilterHost : public IStorable
{
public:
    // Storing the address also marks the record modified: the counting path sets it for every
    // packet it counts, and that is what marks a counted host for saving.
    virtual void SetIp(uint32_t address) = 0; // network byte order
    virtual uint32_t GetIp() const = 0;
    virtual void SetReceived(double bytes) = 0;
    virtual double GetReceived() const = 0;
    virtual void SetSent(double bytes) = 0;
    virtual double GetSent() const = 0;
    virtual void SetLastUpdate(int64_t time) = 0; // seconds since 1970, UTC
    virtual int64_t GetLastUpdate() const = 0;
    virtual void SetFilter(Filter* owner) = 0;
    virtual Filter* GetFilter() const = 0;
    virtual void SetHostName(const std::string& name) = 0;
    virtual const std::string& GetHostName() const = 0;
    virtual void SetListRow(int row) = 0; // row in the "Captured IP" list, -1 for none
    virtual int GetListRow() const = 0;

protected:
    ~IFilterHost() = default;
};

// One cache line each: the packet worker touches a counted host's address, mark, totals and
// time together, for every packet, among hosts far too many to stay in the processor's caches.
class alignas(64) CFilterHost final : public IFilterHost
{
public:
    void SetStored(bool stored) override { m_bStored = stored; }
    bool IsStored() const override { return m_bStored; }
    void SetModified(bool modified) override { m_bModified = modified; }
    bool IsModified() const override { return m_bModified; }

    void SetIp(uint32_t address) override
    {
        m_address = address;
        m_bModified = true;
    }
    uint32_t GetIp() const override { return m_address; }
    void SetReceived(double bytes) override { m_received = bytes; }
    double GetReceived() const override { return m_received; }
    void SetSent(double bytes) override { m_sent = bytes; }
    double GetSent() const override { return m_sent; }
    void SetLastUpdate(int64_t time) override { m_lastUpdate = time; }
    int64_t GetLastUpdate() const override { return m_lastUpdate; }
    void SetFilter(Filter* owner) override { m_pFilter = owner; }
    Filter* GetFilter() const override { return m_pFilter; }
    void SetHostName(const std::string& name) override;
    const std::string& GetHostName() const override;
    void SetListRow(int row) override { m_listRow = row; }
    int GetListRow() const override { return m_listRow; }

private:
    friend class CPendingHosts;

    double m_received = 0;
    double m_sent = 0;
    int64_t m_lastUpdate = 0;
    uint32_t m_address = 0;
    bool m_bModified = false;
    bool m_bStored = false;
    bool m_bPending = false; // waiting in the pending-host set; guarded by that set's lock
    int m_listRow = -1;
    Filter* m_pFilter = nullptr;
    // Set for the hosts the view shows only, so kept apart; null while empty.
    std::unique_ptr<std::string> m_hostName;
};

static_assert(sizeof(CFilterHost) == 64, "a host record fills one cache line");

inline void CFilterHost::SetHostName(const std::string& name)
{
    if (m_hostName)
        *m_hostName = name;
    else if (!name.empty())
        m_hostName = std::make_unique<std::string>(name);
}

inline const std::string& CFilterHost::GetHostName() const
{
    static const std::string empty;
    return m_hostName ? *m_hostName : empty;
}
