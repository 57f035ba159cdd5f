// What the IP Filter and Port Filter pages share: their rule list's layout, the Remove of the
// selected rules from the list and the working copy together, and the strict reading of the
// addresses and ports typed into their fields.
#pragma once

#include "ExtListCtrl.h"

#include <cstdint>
#include <string>
#include <vector>

// Row height 16, no grid lines, the columns "Type", heading, "Action", and the layout stored in
// the profile section.
void SetUpRuleList(CExtListCtrl& list, const wchar_t* heading, const wchar_t* section);

// Removes every selected row and the working rule of the same index, keeping the others in order.
template <class Rule> void RemoveSelectedRules(CExtListCtrl& list, std::vector<Rule>& rules)
{
    list.Send(WM_SETREDRAW, FALSE);
    for (int row = int(list.Send(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); row != -1;
         row = int(list.Send(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)))
    {
        if (size_t(row) < rules.size())
            rules.erase(rules.begin() + row);
        list.DeleteItem(row);
    }
    list.Send(WM_SETREDRAW, TRUE);
    list.Invalidate();
}

// Four dotted decimal parts of 0 to 255 ("10.0.0.1"), blanks around allowed; address in network
// byte order. Shorter or other forms that inet_addr would take ("24" for 0.0.0.24) are refused.
bool ParseDottedAddress(const std::wstring& text, uint32_t& address);
// A port number from 0 to 65535, decimal, blanks around allowed.
bool ParsePort(const std::wstring& text, int& port);
// The dotted text of an address in network byte order.
std::wstring AddressText(uint32_t address);
