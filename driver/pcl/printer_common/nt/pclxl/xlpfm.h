// Reading a resident font's metrics record (a resource of type 258 in the
// printer-font-metrics layout: a 117-byte header, a 30-byte extension with
// the offsets of the extended text metrics, the width table, the kerning
// pairs and the driver information, whose word at byte 20 locates the PCL
// font-selection string). Every offset is checked against the record's size.
#pragma once

#include "platform/engine/engine.h"

struct XlPfmKernPair {
  BYTE first;   // codes of the face's character set
  BYTE second;
  SHORT amount;  // metric units (2048 an em)
};

struct XlPfm {
  const BYTE* data;
  DWORD size;
  // Header.
  WORD ascent;
  WORD internalLeading;
  WORD externalLeading;
  BOOL bItalic;
  WORD weight;
  BYTE charSet;
  WORD pixWidth;   // the advance of a fixed-pitch face, else 0
  WORD pixHeight;  // ascent + descent
  BYTE pitchAndFamily;  // bit 0: variable pitch
  WORD avgWidth;
  WORD maxWidth;
  BYTE firstChar;
  BYTE lastChar;
  BYTE defaultChar;  // absolute codes
  BYTE breakChar;
  const char* faceName;   // zero-terminated within the record
  const char* selection;  // the PCL font-selection string, or null
  // Extended text metrics.
  WORD emUnits;
  SHORT capHeight;
  SHORT xHeight;
  SHORT slant;  // tenths of a degree
  SHORT superscriptOffset;  // negative: above the baseline
  SHORT subscriptOffset;
  SHORT superscriptSize;
  SHORT subscriptSize;
  SHORT underlineOffset;  // positive: below the baseline
  SHORT underlineWidth;
  SHORT strikeoutOffset;
  SHORT strikeoutWidth;
  // Tables.
  const BYTE* widths;  // lastChar - firstChar + 1 little-endian words, or null
  const BYTE* kernPairs;  // cKernPairs records of 4 bytes, or null
  DWORD cKernPairs;
};

// FALSE when the record is too short or an offset points outside it.
BOOL XL_ReadPfm(const BYTE* data, DWORD size, XlPfm* pfm);

// The width of `code` from the width table; 0 outside it or without a glyph.
WORD XL_PfmWidth(const XlPfm& pfm, BYTE code);

XlPfmKernPair XL_PfmKernPair(const XlPfm& pfm, DWORD index);

// Descent below the baseline.
inline LONG XL_PfmDescent(const XlPfm& pfm) { return LONG(pfm.pixHeight) - pfm.ascent; }
inline BOOL XL_PfmFixedPitch(const XlPfm& pfm) { return (pfm.pitchAndFamily & 1) == 0; }
