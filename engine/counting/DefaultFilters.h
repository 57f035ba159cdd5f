// The four filters a new installation starts with: "Internet Traffic", "Local Traffic", "HTTP
// Traffic" and "FTP Traffic". The main view creates them at start-up when loading found none.
#pragma once

#include "FilterFactory.h"
#include "IpAddrTable.h"

// Creates, rules and saves the four default filters, taking the local subnets from table (read
// afresh). Does nothing when the registry holds any filter, even a suspended one.
void CreateDefaultFilters(CFilterFactory& registry, CIpAddrTable& table);
