#pragma once
// Why a page image file did not read, as the BMP and TIFF readers find it:
// the user is told what is wrong with the file, not only that it failed.

namespace tv {

enum ImageFileFault {
    faultNone = 0,
    faultUnopened,          // the file cannot be opened or read from disk
    faultNotImage,          // no image at all: neither BMP nor TIFF nor another known kind
    faultUnsupportedKind,   // a real image of a kind or depth the readers do not take
    faultCompressedBmp,     // a BMP whose pixels are compressed
    faultCut,               // the file ends before data its header places
    faultDamaged,           // the header contradicts itself or the data do not decode
    faultTooLarge,          // a page beyond the sizes the toolkit holds
};

} // namespace tv
