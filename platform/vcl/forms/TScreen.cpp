/*
 * Keeps the one global Screen: the forms in creation order with the active one, the screen's size
 * (from Qt's primary screen unless a test size is set), and the application-wide cursor, held as
 * at most one Qt override cursor.
 */
#include "vcl/forms/TScreen.h"

#include "vcl/controls/QtControls.h"
#include "vcl/forms/TForm.h"
#include "vcl/rtl/TList.h"

#include <QApplication>
#include <QScreen>

#include <algorithm>

TScreen* Screen = nullptr;

TScreen::~TScreen()
{
    // Resetting the cursor pops any override this screen pushed, and the global is cleared only
    // when it points here.
    SetCursor(crDefault);
    if (Screen == this)
    {
        Screen = nullptr;
    }
}

int TScreen::Width() const
{
    // Only a positive test size overrides; 0 falls back to the real screen, and no primary screen
    // gives 0.
    if (testWidth_ > 0)
    {
        return testWidth_;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().width() : 0;
}

int TScreen::Height() const
{
    if (testHeight_ > 0)
    {
        return testHeight_;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().height() : 0;
}

void TScreen::SetSizeForTesting(int prmWidth, int prmHeight)
{
    testWidth_ = prmWidth;
    testHeight_ = prmHeight;
}

void TScreen::SetCursor(TCursor prmCursor)
{
    // A non-default cursor holds exactly one override on Qt's stack: a change pops the old one
    // before pushing the new, crDefault leaves none, and setting the same cursor again pushes
    // nothing.
    if (prmCursor == cursor_)
    {
        return;
    }
    if (cursor_ != crDefault)
    {
        QApplication::restoreOverrideCursor();
    }
    cursor_ = prmCursor;
    if (prmCursor != crDefault)
    {
        QApplication::setOverrideCursor(QCursor(QtCursorShape(prmCursor)));
    }
}

TForm* TScreen::Forms(int prmIndex) const
{
    if (prmIndex < 0 || prmIndex >= FormCount())
    {
        RaiseListIndexError(prmIndex);
    }
    return forms_[static_cast<std::size_t>(prmIndex)];
}

int TScreen::IndexOfForm(const TForm* prmForm) const
{
    const auto found = std::find(forms_.begin(), forms_.end(), prmForm);
    return found == forms_.end() ? -1 : static_cast<int>(found - forms_.begin());
}

void TScreen::AddForm(TForm* prmForm)
{
    forms_.push_back(prmForm);
}

void TScreen::RemoveForm(TForm* prmForm)
{
    // Removes every entry of the form, duplicates included, and drops it as the active form.
    forms_.erase(std::remove(forms_.begin(), forms_.end(), prmForm), forms_.end());
    if (activeForm_ == prmForm)
    {
        activeForm_ = nullptr;
    }
}

void TScreen::SetActiveForm(TForm* prmForm)
{
    activeForm_ = prmForm;
}
