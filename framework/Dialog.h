// A dialog from a template of the module's resources, run modally with its own message loop (the
// PreTranslateMessage chain, so that tool tips and the dialog's own keys work) or modeless. The
// program's dialogs derive from it.
#pragma once

#include "Window.h"

namespace fw
{
class DataExchange;

class Dialog : public Window
{
public:
    explicit Dialog(UINT templateId, HWND parent = nullptr)
        : m_nTemplateId(templateId), m_hParent(parent)
    {
    }
    // Destroys a window still open while the dialog's own handlers can still run.
    ~Dialog() override;

    // Runs the dialog modally and returns the result given to EndDialog. A null parent resolves
    // to the main frame. The parent's top-level window stays disabled while the dialog runs and
    // is enabled and activated again afterwards. -1 when the dialog could not be made; IDCANCEL
    // when the loop ended without EndDialog (WM_QUIT, the window destroyed by someone else).
    virtual INT_PTR DoModal();
    // Makes the dialog modeless, owned by parent (or its child when the template says WS_CHILD).
    // False when it could not be made.
    bool Create(HWND parent);
    // Ends the modal loop with result, or destroys a modeless dialog.
    void EndDialog(INT_PTR result);

    UINT GetTemplateId() const { return m_nTemplateId; }

    // Runs DoDataExchange: save reads the controls into the fields, otherwise the fields are
    // written to the controls. False when a value was refused (its message shown, the focus on
    // its control).
    bool UpdateData(bool save = true);

protected:
    // WM_INITDIALOG: writes the fields to the controls; true lets the system put the focus on the
    // first tab stop.
    virtual bool OnInitDialog();
    // The dialog's fields and their controls, in both directions; nothing by default.
    virtual void DoDataExchange(DataExchange& dx);
    // IDOK: reads the fields and, when they are accepted, EndDialog(IDOK).
    virtual void OnOK();
    // IDCANCEL (Esc, the close box): EndDialog(IDCANCEL).
    virtual void OnCancel();

    // IDOK and IDCANCEL clicked (or pressed) reach OnOK and OnCancel.
    bool OnCommand(UINT id, UINT code, HWND control) override;
    // The dialog's keyboard interface (IsDialogMessage) for messages of the dialog and its
    // controls.
    bool PreTranslateMessage(MSG& msg) override;
    // WM_INITDIALOG goes to OnInitDialog; the rest as for any window, then to the dialog class's
    // own procedure.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static INT_PTR CALLBACK StaticDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    UINT m_nTemplateId;
    HWND m_hParent;
    bool m_bModal = false;
    bool m_bEndModal = false;
    INT_PTR m_nResult = IDCANCEL;
};
} // namespace fw
