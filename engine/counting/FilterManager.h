// The filter registry's interface, through which the database loader builds the stored filters.
#pragma once

#include "Filter.h"

#include <memory>

class IFilterManager
{
public:
    // A new filter with its defaults, not registered, id 0.
    virtual std::unique_ptr<Filter> CreateFilter() = 0;
    // Appends a filter made by CreateFilter; the registry owns it from then on.
    virtual void AddFilter(std::unique_ptr<Filter> filter) = 0;
    virtual int GetCount() const = 0;
    // The filter at a position below GetCount().
    virtual Filter* GetFilter(int index) const = 0;

protected:
    ~IFilterManager() = default;
};
