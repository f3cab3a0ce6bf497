// In-process drag and drop: the threshold, the drop on an accepting target only, Escape, and the
// life of the drag object.
#include "testsupport/GuiTestSupport.h"

#include "vcl/controls/TDragObjectEx.h"
#include "vcl/controls/TPanel.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Sets the caller's flag when it is destroyed, so a test can see when the drag object is freed.
class Carried : public TDragObjectEx
{
public:
    explicit Carried(bool& prmFreed) : freed_(prmFreed) {}
    ~Carried() override { freed_ = true; }

private:
    bool& freed_;
};

class Drag : public ::testing::Test
{
protected:
    Drag() : form_(Forms::Create<TForm>(nullptr))
    {
        form_->SetBounds(0, 0, 400, 200);
        source_ = Panel(10);
        target_ = Panel(200);
        source_->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int)
        { source_->BeginDrag(false); };
        source_->OnStartDrag = [this](TObject*, TDragObject*& prmObject)
        {
            if (carry_)
            {
                // With carry_ false no object is made, and the drag's source is the panel itself.
                prmObject = new Carried(freed_);
            }
        };
        source_->OnEndDrag = [this](TObject*, TObject* prmTarget, int, int)
        {
            // Each end logs where the drop landed and whether the object was already freed at that
            // moment.
            log_.push_back(std::string("end ") +
                           (prmTarget == target_ ? "target"
                            : prmTarget          ? "?"
                                                 : "none") +
                           (freed_ ? " freed" : ""));
        };
        target_->OnDragOver = [this](TObject*, TObject* prmSource, int, int, TDragState, bool& prmAccept)
        {
            // The target accepts anything and keeps the source it was offered, so tests can check
            // the object's type.
            prmAccept = true;
            source_seen_ = prmSource;
        };
        target_->OnDragDrop = [this](TObject*, TObject*, int prmX, int prmY)
        { log_.push_back("drop " + std::to_string(prmX) + "," + std::to_string(prmY)); };
        form_->Show();
        Application->ProcessMessages();
    }

    TPanel* Panel(int prmLeft)
    {
        auto* panel = new TPanel(form_.get());
        panel->SetParent(form_.get());
        panel->SetBounds(prmLeft, 10, 150, 150);
        return panel;
    }

    std::unique_ptr<TForm> form_;
    TPanel* source_;
    TPanel* target_;
    std::vector<std::string> log_;
    bool carry_ = true;
    bool freed_ = false;
    TObject* source_seen_ = nullptr;
};
} // namespace

TEST_F(Drag, StartsAtTheThresholdAndDropsOnAnAcceptingTarget)
{
    PressAt(*source_, 20, 20);
    // A move of 2 pixels each way does not start the drag; the move to 3 pixels below the press
    // does.
    MoveHeldTo(*source_, *source_, 22, 22);
    EXPECT_FALSE(source_->Dragging());
    MoveHeldTo(*source_, *source_, 20, 23);
    EXPECT_TRUE(source_->Dragging());
    // Coordinates are in the target's client area, and the drop reports the same 30,40.
    MoveHeldTo(*source_, *target_, 30, 40);
    EXPECT_NE(dynamic_cast<Carried*>(source_seen_), nullptr);
    ReleaseHeldAt(*source_, *target_, 30, 40);
    // The object lives until the source has heard the end.
    EXPECT_EQ(log_, (std::vector<std::string>{"drop 30,40", "end target"}));
    EXPECT_TRUE(freed_);
    EXPECT_FALSE(source_->Dragging());
}

TEST_F(Drag, NoDropWhereNothingAcceptsAndEscapeCancels)
{
    PressAt(*source_, 20, 20);
    MoveHeldTo(*source_, *source_, 40, 20);
    // The form at 380,180 lies outside both panels, so no target accepts and no drop is logged.
    ReleaseHeldAt(*source_, *form_, 380, 180);
    EXPECT_EQ(log_, std::vector<std::string>{"end none"});
    EXPECT_TRUE(freed_);

    log_.clear();
    freed_ = false;
    carry_ = false;
    PressAt(*source_, 20, 20);
    MoveHeldTo(*source_, *target_, 20, 20);
    // Without an object of its own the source control itself is the drag's source.
    EXPECT_EQ(source_seen_, source_);
    SendKey(*form_, VK_ESCAPE);
    EXPECT_FALSE(source_->Dragging());
    // The release after Escape drops nothing; the end still reaches the source, with no target.
    ReleaseHeldAt(*source_, *target_, 20, 20);
    EXPECT_EQ(log_, std::vector<std::string>{"end none"});
}

TEST_F(Drag, AReleaseBeforeTheThresholdIsAClick)
{
    int clicks = 0;
    source_->OnClick = [&](TObject*) { ++clicks; };
    // Press and release at one point never pass the threshold, so only OnClick runs and no drag is
    // left open.
    ClickAt(*source_, 20, 20);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(log_.empty());
    EXPECT_FALSE(DragActive());
}
