// SPDX-License-Identifier: MIT
#include "title_choice.hpp"

#include <cerrno>
#include <cstdlib>

#include "inspect.hpp"

namespace inspector {

// Lets a command take a title by number or as the one the catalogue ranks first. Parsing touches
// no disc: it stores the number, or kMainTitle as a marker. resolve_title later opens the disc and
// replaces the marker through main_title_place, so it has to run before code that needs a real
// title number.
CLI::Option *add_title_option(CLI::App *command, int &title, const std::string &help) {
  CLI::Validator number_or_main(
      [](std::string &s) -> std::string {
        if (s == "main")
          return "";
        char *end = nullptr;
        errno = 0;
        const long v = std::strtol(s.c_str(), &end, 10);
        // The end test refuses trailing text such as "12x", and the empty test is separate because
        // an empty string also ends at its terminator. 0 and 100 fail the range.
        if (s.empty() || *end != '\0' || errno != 0 || v < 1 || v > 99)
          return "title numbers run from 1 to 99 (not " + s + "); or main for the main title";
        return "";
      },
      "");
  return command
      ->add_option_function<std::string>(
          "--title",
          [&title](const std::string &s) {
            title =
                s == "main" ? kMainTitle : static_cast<int>(std::strtol(s.c_str(), nullptr, 10));
          },
          help + "; main: the main title")
      ->check(number_or_main)
      ->type_name("N|main");
}

int main_title_place(const std::string &disc, const zurudovoru_catalog_t *cat) {
  const int n = zurudovoru_catalog_title_count(cat);
  for (int i = 0; i < n; ++i)
    if (zurudovoru_title_rank(zurudovoru_catalog_title(cat, i)) == 1)
      return i + 1;
  if (n == 0)
    throw Failure{disc + ": no main title: the disc has no DVD-Video titles" +
                  (zurudovoru_catalog_audio_title_count(cat) > 0
                       ? std::string(" (give a DVD-Audio title by its number)")
                       : std::string())};
  // Every title excluded: the first one's verdict says why.
  const zurudovoru_title_t *t = zurudovoru_catalog_title(cat, 0);
  throw Failure{disc + ": no main title: the ranking excludes every title (title " +
                std::to_string(zurudovoru_title_number(t)) + ": " + zurudovoru_title_rank_text(t) +
                (n > 1 ? ", and so on" : "") + ")"};
}

int resolve_title(const std::string &disc, int title) {
  if (title != kMainTitle)
    return title;
  DiscSource src = open_source(disc);
  const zurudovoru::Catalog c = open_catalog(src);
  const int place = main_title_place(disc, c.get());
  // main_title_place gives a 1-based place, so it is turned back into an index to fetch the
  // title's number.
  return zurudovoru_title_number(zurudovoru_catalog_title(c.get(), place - 1));
}

} // namespace inspector
