#pragma once
// What a cursor asks of the dataset that opened it.
class TNXRAMCursor;

class INXRAMCursorOwner
{
public:
    virtual ~INXRAMCursorOwner() = default;
    // A record left the table: the owner shows its rows again from the cursor.
    virtual void RefreshRecords(TNXRAMCursor& prmCursor) = 0;
};
