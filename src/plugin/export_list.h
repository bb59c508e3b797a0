// The eight exports, listed once. Every other list of them is made from
// this one: the exported functions of both plug-ins, the export table of
// what each pops and pushes (plugin/export_table.h), the table of bodies
// (plugin/export_bodies.h), the look-ups by name, and the names the DLL
// check and the failing stand-in of the package test expect. A new export
// is a row here and a body in export_bodies.h; the compiler and the tests
// point at whatever else must know its work.
//
//   X(name, body, pops, pushes)
//
//   name    the exported name, exactly as scripts call it
//   body    the function template of export_bodies.h that does its work
//   pops    what it pops, top of the stack first: a parenthesised list of
//           {ValueKind, "name"}, the names as the documentation spells them
//   pushes  the ValueKind of its one result
//
// A consumer defines X, expands VORNELIX_EXPORT_LIST(X) where the
// ValueKind of plugin/export_table.h is in scope, and undefines X again.
// Plain tokens and nothing else, so that this file includes nothing and
// the preprocessor alone can read it (tests/installer/check_dll.sh does).
#pragma once

#define VORNELIX_EXPORT_LIST(X)                                                \
  X(GbkToUtf8, RunGbkToUtf8, ({ValueKind::kString, "text"}),                   \
    ValueKind::kString)                                                        \
  X(Utf8ToGbk, RunUtf8ToGbk, ({ValueKind::kString, "carrier"}),                \
    ValueKind::kString)                                                        \
  X(UrlEncode, RunUrlEncode, ({ValueKind::kString, "text"}),                   \
    ValueKind::kString)                                                        \
  X(AES_ECB_128_Encrypt, RunAesEcb128Encrypt,                                  \
    ({ValueKind::kString, "text"}, {ValueKind::kKey, "key"}),                  \
    ValueKind::kString)                                                        \
  X(AES_ECB_128_Decrypt, RunAesEcb128Decrypt,                                  \
    ({ValueKind::kString, "base64"}, {ValueKind::kKey, "key"}),                \
    ValueKind::kString)                                                        \
  X(FindCharPos, RunFindCharPos,                                               \
    ({ValueKind::kString, "haystack"}, {ValueKind::kString, "needle"},         \
     {ValueKind::kNumber, "start"}),                                           \
    ValueKind::kNumber)                                                        \
  X(rFindCharPos, RunRFindCharPos,                                             \
    ({ValueKind::kString, "haystack"}, {ValueKind::kString, "needle"},         \
     {ValueKind::kNumber, "start"}),                                           \
    ValueKind::kNumber)                                                        \
  X(substr, RunSubstr,                                                         \
    ({ValueKind::kString, "text"}, {ValueKind::kNumber, "start"},              \
     {ValueKind::kNumber, "length"}),                                          \
    ValueKind::kString)                                                        \
  X(UrlEncodeUtf8, RunUrlEncodeUtf8, ({ValueKind::kString, "text"}),           \
    ValueKind::kString)

// Drops the parentheses around a row's pops.
#define VORNELIX_UNPARENTHESISE(...) __VA_ARGS__
