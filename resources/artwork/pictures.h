// The product's own pictures, drawn as pixel maps of 16 x 16: one letter a
// colour of the 16-colour palette (see artwork.cpp), '.' transparent.
#pragma once

namespace artwork {

struct Picture {
  const char *file;  // below the installation directory, system form with '/'
  bool icon;         // an icon file of 16 and 32 pixels, else a 16-pixel BMP
  const char *rows[16];
};

// The text-entry vek: a white field, a letter and the text cursor.
inline constexpr Picture kTextEntry = {"usr/icon/Zokheart.ico", true, {
    "................",
    "................",
    "kkkkkkkkkkkkkkkk",
    "kwwwwwwwwwwwwwwk",
    "kwwwwwwwwwwwwwwk",
    "kwwwnnwwwwwwbwwk",
    "kwwnwwnwwwwwbwwk",
    "kwwnwwnwwnnwbwwk",
    "kwwnnnnwnwwwbwwk",
    "kwwnwwnwnwwwbwwk",
    "kwwnwwnwwnnwbwwk",
    "kwwwwwwwwwwwwwwk",
    "kwwwwwwwwwwwwwwk",
    "kkkkkkkkkkkkkkkk",
    "................",
    "................",
}};

// Any vek without a picture of its own: a raised box with a title band.
inline constexpr Picture kDefaultVek = {"system/icon/defaulti.ico", true, {
    "................",
    ".wwwwwwwwwwwwwg.",
    ".wnnnnnnnnnnnnk.",
    ".wnnnnnnnnnnnnk.",
    ".wssssssssssssk.",
    ".wssssssssssssk.",
    ".wsswwwwwwwgssk.",
    ".wsswsssssskssk.",
    ".wsswsssssskssk.",
    ".wsswsssssskssk.",
    ".wssgkkkkkkkssk.",
    ".wssssssssssssk.",
    ".wssssssssssssk.",
    ".gkkkkkkkkkkkkk.",
    "................",
    "................",
}};

// The palette's page buttons.
inline constexpr Picture kPageBefore = {"system/bitmap/tbxbfore.bmp", false, {
    "ssssssssssssssss",
    "ssssssssssssssss",
    "sssssssssnssssss",
    "ssssssssnnssssss",
    "sssssssnnnssssss",
    "ssssssnnnnssssss",
    "sssssnnnnnssssss",
    "ssssnnnnnnssssss",
    "ssssnnnnnnssssss",
    "sssssnnnnnssssss",
    "ssssssnnnnssssss",
    "sssssssnnnssssss",
    "ssssssssnnssssss",
    "sssssssssnssssss",
    "ssssssssssssssss",
    "ssssssssssssssss",
}};

inline constexpr Picture kPageNext = {"system/bitmap/tbxnext.bmp", false, {
    "ssssssssssssssss",
    "ssssssssssssssss",
    "ssssssnsssssssss",
    "ssssssnnssssssss",
    "ssssssnnnsssssss",
    "ssssssnnnnssssss",
    "ssssssnnnnnsssss",
    "ssssssnnnnnnssss",
    "ssssssnnnnnnssss",
    "ssssssnnnnnsssss",
    "ssssssnnnnssssss",
    "ssssssnnnsssssss",
    "ssssssnnssssssss",
    "ssssssnsssssssss",
    "ssssssssssssssss",
    "ssssssssssssssss",
}};

inline constexpr const Picture *kPictures[] = {&kTextEntry, &kDefaultVek, &kPageBefore, &kPageNext};

}  // namespace artwork
