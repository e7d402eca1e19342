// The names nearest by spelling to one that was not found, as clang's typo correction picks them.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

/* The candidates that TYPED most likely meant: those differing only in case, else only in
   British against American spelling, else those fewest edits away, within a third of its
   length. One name, or two or three when they tie; none when more tie or none is near. */
std::vector<std::string> nearestNames(const std::string& typed,
                                      const std::vector<std::string>& candidates);

/* The same among the names of all the LISTS, as if they were one. */
std::vector<std::string> nearestNames(const std::string& typed,
                                      std::initializer_list<const std::vector<std::string>*> lists);

/* nearestNames() among the LISTS, else the names that begin the one typed or that it begins
   ('spec' and 'specular'), else that hold its letters in order or whose letters it holds
   ('shine' and 'shininess'), the nearest in length: one, or two when they tie. A known name
   that cuts off more than half of the one typed is taken only unless KEEP_HALF, among a few
   names that are all of one kind (a structure's fields). */
std::vector<std::string> nearestOrShortened(const std::string& typed,
                                           std::initializer_list<const std::vector<std::string>*> lists,
                                           bool keepHalf = true);

/* "'a'", "'a' or 'b'", "'a', 'b' or 'c'". */
std::string quotedList(const std::vector<std::string>& names);
