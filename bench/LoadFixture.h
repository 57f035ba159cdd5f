// The database file that the start-up benchmarks load: "traffic.db" as a busy year leaves it.
#pragma once

#include <string>

constexpr int kFilters = 4;
constexpr int kHostsPerFilter = 20'000;
constexpr int kDaysPerFilter = 365;
constexpr int kHostNames = 100'000;

// Creates the file at path (UTF-8): kFilters filters, each with two IP rules, two port rules,
// kHostsPerFilter hosts last seen during 2024 and a day row for each of kDaysPerFilter days; and
// kHostNames host names covering every host of the first filter.
void BuildLoadFixture(const std::string& path);
