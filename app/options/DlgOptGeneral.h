// The General page of the Options sheet: start-up options, the unit of the figures and the CSV
// delimiter, copied from g_Settings when built and written back when the sheet is accepted.
#pragma once

#include "GroupStatic.h"
#include "PropertyPage.h"

class CDlgOptGeneral : public fw::PropertyPage
{
public:
    CDlgOptGeneral();

    CGroupStatic m_groupOptions;
    CGroupStatic m_groupView;
    int G_Startup;
    int G_Minimize;
    int G_Hide;
    int G_CheckUpdate;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(fw::DataExchange& dx) override;
    void OnOK() override;
};
