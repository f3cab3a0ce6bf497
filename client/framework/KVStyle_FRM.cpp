/*
 * Restores and saves a window's size and position in the form's persistent store, on top of
 * TKVBaseForm's own context. LoadClassContext takes a stored size only when it is at least the
 * minimum (700 x 500) and clips it to the screen; otherwise it uses the default. A stored left or
 * top inside the screen pins the window there.
 */
#include "framework/KVStyle_FRM.h"

#include "vcl/forms/TScreen.h"

TKVStyleForm::TKVStyleForm(TComponent* AOwner) : TKVBaseForm(AOwner)
{
    TSizeConstraints constraints = Constraints();
    constraints.MinHeight = 500;
    constraints.MinWidth = 700;
    SetConstraints(constraints);
}

int TKVStyleForm::GetDefaultHeight()
{
    return 500;
}

int TKVStyleForm::GetDefaultWidth()
{
    return 700;
}

void TKVStyleForm::LoadClassContext()
{
    TKVBaseForm::LoadClassContext();
    // -1 means nothing stored, which falls below the minimum and takes the default; a stored 2000
    // on a 1080-pixel-high screen gives 1080.
    const int height = ReadPersistent(L"WindowHeight", -1).AsInteger();
    if (height >= Constraints().MinHeight)
    {
        SetHeight(std::min(height, Screen->Height()));
    }
    else if (GetDefaultHeight() > 0)
    {
        SetHeight(GetDefaultHeight());
    }
    const int width = ReadPersistent(L"WindowWidth", -1).AsInteger();
    if (width >= Constraints().MinWidth)
    {
        SetWidth(std::min(width, Screen->Width()));
    }
    else if (GetDefaultWidth() > 0)
    {
        SetWidth(GetDefaultWidth());
    }
    // A restored position is where the window goes: it is no longer centred when first shown.
    const int left = ReadPersistent(L"WindowLeft", -1).AsInteger();
    if (left >= 0 && left <= Screen->Width())
    {
        SetLeft(left);
        Position = poDesigned;
    }
    const int top = ReadPersistent(L"WindowTop", -1).AsInteger();
    if (top >= 0 && top <= Screen->Height())
    {
        SetTop(top);
        Position = poDesigned;
    }
}

void TKVStyleForm::SaveClassContext()
{
    // The base's context comes first, then the four current values, written without any check.
    TKVBaseForm::SaveClassContext();
    WritePersistent(L"WindowHeight", Height());
    WritePersistent(L"WindowWidth", Width());
    WritePersistent(L"WindowLeft", Left());
    WritePersistent(L"WindowTop", Top());
}
