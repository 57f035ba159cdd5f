// Whether a record has a database row (stored) and changes not yet written (modified); storage
// inserts unstored records, updates stored ones, then marks them stored and not modified.
#pragma once

class IStorable
{
public:
    virtual void SetStored(bool stored) = 0;
    virtual bool IsStored() const = 0;
    virtual void SetModified(bool modified) = 0;
    virtual bool IsModified() const = 0;

protected:
    ~IStorable() = default;
};
