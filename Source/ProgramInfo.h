#pragma once
// What this build says about itself: the edition word that names its
// pictures, the version and the maker's notice. One place, so that another
// edition changes only this file.

namespace tv {

// The word that names this build's edition in its splash, About and welcome
// pictures.
constexpr const char* PROGRAM_EDITION = "Tonvia";
constexpr const char* PROGRAM_VERSION = "11.6.113";
constexpr const char* PROGRAM_MAKER_NOTICE = "Copyright \u00A9 Halvorn. All rights reserved.";

} // namespace tv
