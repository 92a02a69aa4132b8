#pragma once
// The command-line parser the tools share: each tool gives a table of its
// options (names, whether a value follows, the help line, the words the value
// takes, and what the option does to the tool's settings), and the parser,
// the options part of the help and the answers to shell completion come from
// that table alone. A new option is a new row.
//
// The rules are those of the GNU tools: "--name=value" or "--name value",
// "-xvalue" or "-x value" for a short option, "--" ends the options, and "-"
// alone is an argument (standard input).
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "format/picture_formats.h"
#include "io/shown_text.h"

namespace retroview {

// A command line that cannot be run: said on standard error, exit status 2.
struct UsageError {
  std::string message;
};

enum class OptionValue {
  none,      // a flag
  required,  // a value follows, in the same argument after "=" or as the next one
  number,    // a whole number may follow; a next argument is taken only if it is one
};

// What shell completion offers for an option's value.
enum class Completes { nothing, words, files };

template <typename Settings>
struct Option {
  char short_name;             // 'm' for -m; 0 for none
  std::string_view long_name;  // "mode" for --mode
  OptionValue value;
  std::string_view value_name;  // "MODE" in the help
  // The help's text for it, lines ended by '\n' (the first beside the names,
  // the others below it).
  std::string_view help;
  // The words the value takes, for completion (and for the help where the
  // row says so); nullptr for a value of any form.
  std::vector<std::string> (*words)();
  Completes completes;
  // Applies the option; `value` is empty for a flag (and for --scale bare).
  // Throws UsageError for a value it does not take.
  void (*apply)(Settings& settings, std::string_view option, std::optional<std::string_view> value);
  // Whether the option may be given again, each value added to a list; an
  // option of one value given twice is refused, since one of the two would
  // be dropped unseen. Flags may be repeated.
  bool adds_to_list = false;
};

// A word an option (or a setting) takes, and what it means.
template <typename Kind>
struct SettingWord {
  std::string_view word;
  Kind kind;
};

// The words of a table of them, for messages and completion.
template <typename Kind, size_t N>
std::vector<std::string> WordsOf(const std::array<SettingWord<Kind>, N>& words) {
  std::vector<std::string> list;
  for (const SettingWord<Kind>& word : words) list.emplace_back(word.word);
  return list;
}

// True for a whole decimal number of at most four digits.
constexpr bool IsShortNumber(std::string_view text) {
  if (text.empty() || text.size() > 4) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

template <typename Settings>
const Option<Settings>* FindOption(std::span<const Option<Settings>> options, std::string_view written) {
  for (const Option<Settings>& option : options) {
    if (written.size() == 2 && written[0] == '-' && option.short_name != 0 && written[1] == option.short_name)
      return &option;
    if (written.size() > 2 && written.substr(0, 2) == "--" && written.substr(2) == option.long_name) return &option;
  }
  return nullptr;
}

// Applies every option in turn and returns the other arguments, in order.
// Throws UsageError.
template <typename Settings>
std::vector<std::string> ParseOptions(std::span<const Option<Settings>> options,
                                      const std::vector<std::string>& arguments, Settings& settings) {
  std::vector<std::string> operands;
  std::vector<std::pair<const Option<Settings>*, std::string>> given;  // the options of one value, as written
  bool options_ended = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options_ended || argument == "-" || argument.empty() || argument[0] != '-') {
      operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    std::string written = argument;
    std::optional<std::string> value;
    if (const size_t equals = argument.find('='); argument.starts_with("--") && equals != std::string::npos) {
      written = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    } else if (argument.size() > 2 && argument[1] != '-') {
      // -m5, -j4, -oout/: the short option's value in the same argument.
      const Option<Settings>* short_option = FindOption(options, std::string_view(argument).substr(0, 2));
      if (short_option != nullptr && short_option->value == OptionValue::required) {
        written = argument.substr(0, 2);
        value = argument.substr(2);
      }
    }
    const Option<Settings>* option = FindOption(options, written);
    if (option == nullptr) throw UsageError{"unknown option '" + ShownText(argument) + "'"};
    if (option->value != OptionValue::none && !option->adds_to_list) {
      for (const auto& [earlier, as_written] : given)
        if (earlier == option)
          throw UsageError{written + " is given twice" +
                           (as_written == written ? "" : " (first as " + as_written + ")") +
                           "; it takes one value: give it once"};
      given.emplace_back(option, written);
    }
    switch (option->value) {
      case OptionValue::none:
        if (value) throw UsageError{written + " takes no value"};
        option->apply(settings, written, std::nullopt);
        break;
      case OptionValue::required:
        if (!value) {
          if (i + 1 >= arguments.size()) throw UsageError{written + " needs a value"};
          value = arguments[++i];
        }
        option->apply(settings, written, *value);
        break;
      case OptionValue::number:
        if (!value && i + 1 < arguments.size() && IsShortNumber(arguments[i + 1])) value = arguments[++i];
        option->apply(settings, written, value ? std::optional<std::string_view>(*value) : std::nullopt);
        break;
    }
  }
  return operands;
}

// The words joined by ", ".
inline std::string ListedWords(const std::vector<std::string>& words) {
  std::string listed;
  for (const std::string& word : words) listed += (listed.empty() ? "" : ", ") + word;
  return listed;
}

// In an option's help, where the words it takes are listed.
inline constexpr std::string_view kWordsMark = "@words@";

// The options part of the help: the names from column 3 ("-m, --mode MODE"
// or "    --adapter A"), the help's first line from column 24, its other
// lines below it from column 24 too.
template <typename Settings>
std::string OptionsHelp(std::span<const Option<Settings>> options) {
  constexpr size_t kTextColumn = 23;
  std::string text;
  for (const Option<Settings>& option : options) {
    if (option.help.empty()) continue;
    std::string names = "  ";
    if (option.short_name != 0) {
      names += '-';
      names += option.short_name;
      names += ", ";
    } else {
      names += "    ";
    }
    names.append("--").append(option.long_name);
    if (!option.value_name.empty()) {
      const bool optional = option.value == OptionValue::number;
      names.append(optional ? " [" : " ").append(option.value_name).append(optional ? "]" : "");
    }
    if (names.size() + 1 > kTextColumn) {
      text += names + "\n";
      names.clear();
    }
    names.resize(kTextColumn, ' ');
    std::string filled(option.help);
    if (const size_t mark = filled.find(kWordsMark); mark != std::string::npos && option.words != nullptr)
      filled.replace(mark, kWordsMark.size(), ListedWords(option.words()));
    std::string_view help = filled;
    bool first = true;
    while (!help.empty()) {
      const size_t end = help.find('\n');
      const std::string_view line = help.substr(0, end);
      text += (first ? names : std::string(kTextColumn, ' ')) + std::string(line) + "\n";
      first = false;
      help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
    }
  }
  return text;
}

// What shell completion asks of a tool (`TOOL --completion QUERY`), one word
// a line: for "pictures" the extensions of the files a picture goes by
// (lower case); for "options" every option's names; for an option that takes
// words, the words; for one that takes a file name, the one line "<files>";
// for anything else nothing (a picture or other argument goes there).
template <typename Settings>
std::string CompletionWords(std::span<const Option<Settings>> options, std::string_view query) {
  std::string lines;
  if (query == "pictures") {
    // The extensions a picture goes by, for the shell to offer those files.
    for (const std::string_view extension : ReadExtensions()) lines.append(extension).append(1, '\n');
    return lines;
  }
  if (query == "options") {
    for (const Option<Settings>& option : options) {
      if (option.help.empty()) continue;  // the tool's own, such as --completion
      if (option.short_name != 0) lines.append(1, '-').append(1, option.short_name).append(1, '\n');
      lines.append("--").append(option.long_name).append(1, '\n');
    }
    return lines;
  }
  const Option<Settings>* option = FindOption(options, query);
  if (option == nullptr || option->value != OptionValue::required) return lines;
  if (option->completes == Completes::files) return "<files>\n";
  if (option->completes == Completes::words && option->words != nullptr)
    for (const std::string& word : option->words()) lines += word + "\n";
  if (option->completes == Completes::nothing) return "<any>\n";
  return lines;
}

}  // namespace retroview
