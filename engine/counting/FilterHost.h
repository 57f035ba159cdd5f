// One remote host counted by a filter ("Captured IP"): its totals, last packet time and name.
// The owning filter's lock guards every field.
#pragma once

#include "Storable.h"

#include <cstdint>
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

class CFilterHost final : public IFilterHost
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
    void SetHostName(const std::string& name) override { m_hostName = name; }
    const std::string& GetHostName() const override { return m_hostName; }
    void SetListRow(int row) override { m_listRow = row; }
    int GetListRow() const override { return m_listRow; }

private:
    friend class CPendingHosts;

    uint32_t m_address = 0;
    bool m_bModified = false;
    bool m_bStored = false;
    double m_received = 0;
    double m_sent = 0;
    int64_t m_lastUpdate = 0;
    std::string m_hostName;
    Filter* m_pFilter = nullptr;
    int m_listRow = -1;
    bool m_bPending = false; // waiting in the pending-host set; guarded by that set's lock
};
