/*
 * Values up to 9.99e14 (negatives included) get fixed or thousands-separated notation; larger
 * values get exponent notation.
 */
#include "memtable/NXUtilFunctions_UNT.h"

#include "vcl/rtl/NumberText.h"

String FloatToDisplayStr(int Digits, bool Display, double Value)
{
    if (Value <= 9.99e14)
    {
        return FloatToStrF(Value, Display ? ffNumber : ffFixed, 15, Digits);
    }
    return FloatToStrF(Value, ffExponent, Digits + 1, 4);
}
