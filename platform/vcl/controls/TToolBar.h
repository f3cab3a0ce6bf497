#pragma once
// A tool bar along the top: its visible children stand left to right in the order they were put on
// it, with Indent before the first, and separators between them where AddSeparator put them.
#include "vcl/controls/TWinControl.h"

#include <vector>

class TToolBar : public TWinControl
{
    VCL_CLASS(TToolBar, TWinControl)

    explicit TToolBar(TComponent* prmOwner);

    static constexpr int SeparatorWidth = 8;
    int Indent = 0;

    // A separator after the children placed so far.
    void AddSeparator();
    // Places the children; runs by itself when children come or go and when the bar is resized.
    void Arrange();
    // The separators' left edges, for drawing.
    const std::vector<int>& SeparatorPositions() const { return separatorLefts_; }

protected:
    void Resized() override;

private:
    std::vector<int> separatorsAfter_; // child counts before each separator
    std::vector<int> separatorLefts_;
};
