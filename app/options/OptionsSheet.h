// The Options sheet of the main frame's Options command: its four pages (General, Adapters,
// Database, Interface), and what an accepted sheet makes the main view and the profile do.
#pragma once

#include "DlgOptAdapter.h"
#include "DlgOptDatabase.h"
#include "DlgOptGeneral.h"
#include "DlgOptView.h"
#include "PropertySheet.h"

class CTallyView;

class COptionsSheet
{
public:
    // parent: the sheet's owner (null: the main frame); manager: the adapters of the Adapters
    // page (null: the process-wide manager).
    explicit COptionsSheet(HWND parent = nullptr, CAdapterManager* manager = nullptr);

    // Runs the sheet modally; IDOK when accepted (the pages have written g_Settings).
    INT_PTR DoModal() { return m_sheet.DoModal(); }

    // After an accepted sheet: the view re-applies its list options, refills its detail lists
    // when the unit differs from oldUnit, restarts its periodic save, and the settings are saved.
    static void ApplyToView(CTallyView* view, int oldUnit);

    // Builds the sheet and its pages, runs it and applies an accepted result; the Options command.
    static INT_PTR Run(HWND parent, CTallyView* view);

    fw::PropertySheet m_sheet;
    CDlgOptGeneral m_general;
    CDlgOptAdapter m_adapters;
    CDlgOptDatabase m_database;
    CDlgOptView m_view;
};
