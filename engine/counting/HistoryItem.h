// One day of a filter ("History"): the received and sent bytes counted on that local day. The
// owning filter's lock guards every field.
#pragma once

#include "Storable.h"

#include <cstdint>

class IFilterHistory : public IStorable
{
public:
    virtual void SetDay(int64_t day) = 0; // the day's local midnight, seconds since 1970
    virtual int64_t GetDay() const = 0;
    virtual void SetReceived(double bytes) = 0;
    virtual double GetReceived() const = 0;
    virtual void SetSent(double bytes) = 0;
    virtual double GetSent() const = 0;
    virtual void SetListRow(int row) = 0; // row in the "History" list, -1 for none
    virtual int GetListRow() const = 0;

protected:
    ~IFilterHistory() = default;
};

class HistoryItem final : public IFilterHistory
{
public:
    void SetStored(bool stored) override { m_bStored = stored; }
    bool IsStored() const override { return m_bStored; }
    void SetModified(bool modified) override { m_bModified = modified; }
    bool IsModified() const override { return m_bModified; }

    void SetDay(int64_t day) override { m_day = day; }
    int64_t GetDay() const override { return m_day; }
    void SetReceived(double bytes) override { m_received = bytes; }
    double GetReceived() const override { return m_received; }
    void SetSent(double bytes) override { m_sent = bytes; }
    double GetSent() const override { return m_sent; }
    void SetListRow(int row) override { m_listRow = row; }
    int GetListRow() const override { return m_listRow; }

private:
    int64_t m_day = 0;
    double m_received = 0;
    double m_sent = 0;
    bool m_bModified = true; // a new day has bytes nobody has written yet
    bool m_bStored = false;
    int m_listRow = -1;
};
