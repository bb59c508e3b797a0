// The exports, listed once: every other list of them, in and out of
// src/, is made from this one, and every fact of an export is a column of
// its row. A new export is a row here; a new kind of work, a function
// the row names.
//
//   X(name, units, work, pops, pushes, command)
//
//   name     the exported name, exactly as scripts call it
//   units    what the work takes and gives: Units::kGbkBytes, the code
//            page 936 bytes each string crosses into once (and the result
//            back out of once); Units::kFrameUnits, the frame's own strings
//            (UTF-16, or the bytes of an ANSI installer) both ways;
//            Units::kFrameUnitsToGbk, the frame's own strings in, code page
//            936 bytes out
//   work     the function that does the work, given what was popped in
//            order, returning what is pushed (plugin/export_bodies.h); the
//            work of a row of one text gives "" for ""
//   pops     what it pops, top of the stack first: a parenthesised list of
//            {ValueKind, "name"}, the names as the documentation spells them
//   pushes   the ValueKind of its one result
//   command  its command in the command-line tool, or "" for none
//
// A consumer defines X, expands VORNELIX_EXPORT_LIST(X) where the types of
// plugin/export_table.h are in scope, and undefines X again; one that needs
// only some columns takes the rest as `...`. Plain tokens and nothing else,
// so that this file includes nothing and a preprocessor or a script can
// read it (tests/installer/check_dll.sh, tests/installer/ansi_derive.py).
#pragma once

// clang-format off
#define VORNELIX_EXPORT_LIST(X)                                                \
  X(GbkToUtf8, Units::kGbkBytes, GbkToUtf8Work,                                \
    ({ValueKind::kString, "text"}),                                            \
    ValueKind::kString, "gbk-to-utf8")                                         \
  X(Utf8ToGbk, Units::kGbkBytes, Utf8ToGbkWork,                                \
    ({ValueKind::kString, "carrier"}),                                         \
    ValueKind::kString, "utf8-to-gbk")                                         \
  X(UrlEncode, Units::kGbkBytes, UrlEncodeWork,                                \
    ({ValueKind::kString, "text"}),                                            \
    ValueKind::kString, "url-encode")                                          \
  X(AES_ECB_128_Encrypt, Units::kGbkBytes, EncryptWork,                        \
    ({ValueKind::kString, "text"}, {ValueKind::kKey, "key"}),                  \
    ValueKind::kString, "encrypt")                                             \
  X(AES_ECB_128_Decrypt, Units::kGbkBytes, DecryptWork,                        \
    ({ValueKind::kString, "base64"}, {ValueKind::kKey, "key"}),                \
    ValueKind::kString, "decrypt")                                             \
  X(FindCharPos, Units::kFrameUnits, search::FindFrom,                         \
    ({ValueKind::kString, "haystack"}, {ValueKind::kString, "needle"},         \
     {ValueKind::kNumber, "start"}),                                           \
    ValueKind::kNumber, "")                                                    \
  X(rFindCharPos, Units::kFrameUnits, search::FindLastFrom,                    \
    ({ValueKind::kString, "haystack"}, {ValueKind::kString, "needle"},         \
     {ValueKind::kNumber, "start"}),                                           \
    ValueKind::kNumber, "")                                                    \
  X(substr, Units::kFrameUnits, search::Substring,                             \
    ({ValueKind::kString, "text"}, {ValueKind::kNumber, "start"},              \
     {ValueKind::kNumber, "length"}),                                          \
    ValueKind::kString, "")                                                    \
  X(UrlEncodeUtf8, Units::kFrameUnitsToGbk, UrlEncodeUtf8Work,                 \
    ({ValueKind::kString, "text"}),                                            \
    ValueKind::kString, "")
// clang-format on

// Drops the parentheses around a row's pops.
#define VORNELIX_UNPARENTHESISE(...) __VA_ARGS__
