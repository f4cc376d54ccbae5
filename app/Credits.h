#pragma once

// The names shown by the about box, kept here for whoever distributes the program to fill in.
inline constexpr char AuthorName[] = "[Prénom Nom]";
inline constexpr const char *TeacherNames[3] = {"[nom 1]", "[nom 2]", "[nom 3]"};
