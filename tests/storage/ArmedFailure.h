// A failure that tests place inside a read: every connection opened after Install knows the SQL
// function armed_failure(condition), which gives 1 until Arm and then fails ("injected") where
// condition holds. A column computed by it makes a query fail at the row the test chose.
#pragma once

namespace ArmedFailure
{
void Install();
void Arm(bool armed);
} // namespace ArmedFailure
