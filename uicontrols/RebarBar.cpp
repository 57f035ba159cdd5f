// The rebar bar: its window, bands, colours, layout and command update.
#include "RebarBar.h"

#include "BarCmdUI.h"
#include "Frame.h"
#include "StandardIds.h"

#include <mutex>

namespace
{
// The common controls register the rebar's class only when asked for the "cool" classes, which
// the start-up's set of classes leaves out; the rebar asks for them itself, once per process.
void RegisterRebarClass()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
                       const HMODULE controls = GetModuleHandleW(L"ComCtl32");
                       const auto init =
                           controls ? reinterpret_cast<InitFunction>(reinterpret_cast<void*>(
                                          GetProcAddress(controls, "InitCommonControlsEx")))
                                    : nullptr;
                       if (!init)
                           return;
                       INITCOMMONCONTROLSEX classes{sizeof classes, ICC_COOL_CLASSES};
                       init(&classes);
                   });
}
} // namespace

CRebarBar::~CRebarBar()
{
    if (IsAttached())
        ::DestroyWindow(m_hWnd);
}

bool CRebarBar::Create(HWND parentFrame, DWORD style, DWORD barStyle, UINT id)
{
    m_dwStyle = barStyle | (id == fw::kIdTopBar ? fw::kBarHideInPlace : 0);
    style = (style & ~DWORD(CCS_NORESIZE)) | CCS_NOPARENTALIGN | CCS_NODIVIDER;
    RegisterRebarClass();
    return fw::Window::Create(WS_EX_TOOLWINDOW, REBARCLASSNAMEW, nullptr, style, {0, 0, 0, 0},
                              parentFrame, reinterpret_cast<HMENU>(UINT_PTR(id)));
}

bool CRebarBar::OnCreate(const CREATESTRUCTW& create)
{
    return fw::ControlBar::OnCreate(create) && CreateBands();
}

bool CRebarBar::InsertBand(HWND child, int minWidth, int minHeight, int width, const wchar_t* text,
                           int index, bool newRow)
{
    // The structure grew with the system's versions and is larger on x64: its own size.
    REBARBANDINFOW band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_TEXT | RBBIM_CHILD | RBBIM_CHILDSIZE;
    band.hwndChild = child;
    band.lpText = const_cast<wchar_t*>(text);
    band.cxMinChild = UINT(minWidth);
    band.cyMinChild = UINT(minHeight);
    if (width > 0)
    {
        band.fMask |= RBBIM_SIZE;
        band.cx = UINT(width);
    }
    if (newRow)
    {
        band.fMask |= RBBIM_STYLE;
        band.fStyle = RBBS_BREAK;
    }
    return Send(RB_INSERTBANDW, WPARAM(index), LPARAM(&band)) != 0;
}

void CRebarBar::SetColors(COLORREF foreground, COLORREF background)
{
    REBARBANDINFOW band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_COLORS;
    band.clrFore = foreground;
    band.clrBack = background;
    const int count = int(Send(RB_GETBANDCOUNT));
    for (int index = 0; index < count; ++index)
        Send(RB_SETBANDINFOW, WPARAM(index), LPARAM(&band));
}

SIZE CRebarBar::CalcFixedLayout(bool stretch, bool horz)
{
    const RECT window = GetWindowRect();
    SIZE size{window.right - window.left, window.bottom - window.top};
    if (stretch && horz)
        size.cx = 32767;
    if (stretch && !horz)
        size.cy = 32767;
    return size;
}

SIZE CRebarBar::CalcDynamicLayout(int, DWORD mode)
{
    return CalcFixedLayout((mode & fw::kLayoutStretch) != 0, (mode & fw::kLayoutHorz) != 0);
}

void CRebarBar::OnUpdateCmdUI(fw::Frame& target, bool disableIfNoHandler)
{
    for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    {
        // A bar in a band has no command of its own (its id is the frame's bar id): disabling it
        // for want of a handler would silence all of its buttons.
        if (dynamic_cast<fw::ControlBar*>(fw::Window::FromHandle(child)))
            continue;
        fw::ControlCmdUI ui(child);
        target.RouteUpdateCommand(ui, disableIfNoHandler);
    }
}

bool CRebarBar::OnReflectedNotify(NMHDR& header, LRESULT& result)
{
    if (header.code != RBN_HEIGHTCHANGE)
        return fw::ControlBar::OnReflectedNotify(header, result);
    result = 0;
    OnRebarResized(GetWindowRect());
    return true;
}

void CRebarBar::OnRebarResized(const RECT&)
{
    // The layout runs at once, for the client area: a posted size of the outer window would
    // arrive late and lay the frame out as if its frame and caption were client area.
    if (fw::Frame* frame = GetParentFrame(); frame && *frame == GetParent())
    {
        frame->RecalcLayout();
        return;
    }
    const RECT client = fw::Window(GetParent()).GetClientRect();
    SendMessageW(GetParent(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}
