// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// vrk describe-commands: vrk's own table of commands and options written out as the COMMANDS
// section of the vrk(1) manual page or as a bash completion script, so that both always list
// exactly what this vrk accepts. The build runs it; it is not listed in the help.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"

namespace {

struct Options {
  std::string as;
};

std::vector<const CLI::App*> Commands(const CLI::App& app) {
  std::vector<const CLI::App*> commands =
      app.get_subcommands([](const CLI::App* command) { return !command->get_group().empty(); });
  std::sort(commands.begin(), commands.end(),
            [](const CLI::App* a, const CLI::App* b) { return a->get_name() < b->get_name(); });
  return commands;
}

// The options a user gives, the help flag left out (the page and the script name it once).
std::vector<const CLI::Option*> OptionsOf(const CLI::App& command) {
  return command.get_options([](const CLI::Option* option) {
    return !option->get_group().empty() && option->get_name() != "--help";
  });
}

bool TakesValue(const CLI::Option& option) { return option.get_items_expected_max() > 0; }

// The value's name as the help shows it: TEXT, INT, FLOAT, or a set such as {bin,text,png}.
std::string ValueName(const CLI::Option& option) {
  const std::string type = option.get_type_name();
  const std::size_t colon = type.find(':');
  if (colon == std::string::npos) return type;
  if (colon + 1 < type.size() && type[colon + 1] == '{') return type.substr(colon + 1);
  return type.substr(0, colon);
}

std::vector<std::string> SetWords(const CLI::Option& option) {
  std::vector<std::string> words;
  const std::string name = ValueName(option);
  if (name.size() < 2 || name.front() != '{') return words;
  std::string word;
  for (char c : name.substr(1, name.size() - 2)) {
    if (c == ',') {
      words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  words.push_back(word);
  return words;
}

std::vector<std::string> Names(const CLI::Option& option) {
  std::vector<std::string> names;
  for (const std::string& s : option.get_snames()) names.push_back("-" + s);
  for (const std::string& l : option.get_lnames()) names.push_back("--" + l);
  return names;
}

// Roff: backslashes and minus signs escaped; a line never starts with a control character.
std::string Roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// The help's own words, closed by a full stop (their first letter stays: "bin", "html").
std::string Sentence(std::string text) {
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

std::string RoffOptionHead(const CLI::Option& option) {
  std::string head;
  if (option.get_positional() && !option.nonpositional()) return "\\fI" + Roff(option.get_name(true)) + "\\fP";
  for (const std::string& name : Names(option)) {
    if (!head.empty()) head += ", ";
    head += "\\fB" + Roff(name) + "\\fP";
  }
  if (TakesValue(option)) head += " \\fI" + Roff(ValueName(option)) + "\\fP";
  return head;
}

std::string ManualSection(const CLI::App& app) {
  std::string out;
  for (const CLI::App* command : Commands(app)) {
    out += ".SS " + Roff(command->get_name()) + "\n";
    // Synopsis: options first, as the help's usage line shows them, then the positionals.
    std::string synopsis = "\\fBvrk " + Roff(command->get_name()) + "\\fP";
    std::vector<const CLI::Option*> positionals;
    for (const CLI::Option* option : OptionsOf(*command)) {
      if (option->get_positional() && !option->nonpositional()) {
        positionals.push_back(option);
        continue;
      }
      std::string part = "\\fB" + Roff(Names(*option).front()) + "\\fP";
      if (TakesValue(*option)) part += " \\fI" + Roff(ValueName(*option)) + "\\fP";
      synopsis += " " + (option->get_required() ? part : "[" + part + "]");
    }
    for (const CLI::Option* option : positionals) {
      std::string part = "\\fI" + Roff(option->get_name(true)) + "\\fP";
      if (option->get_items_expected_max() > 1) part += "\\&...";
      synopsis += " " + (option->get_required() ? part : "[" + part + "]");
    }
    out += synopsis + "\n.br\n";
    out += Roff(Sentence(command->get_description())) + "\n";
    for (const CLI::Option* option : OptionsOf(*command)) {
      out += ".TP\n" + RoffOptionHead(*option) + "\n";
      std::string text = Sentence(option->get_description());
      for (const CLI::Option* other : option->get_excludes()) {
        text += " Not with " + Names(*other).front() + ".";
      }
      if (option->get_required()) text += " Required.";
      out += Roff(text) + "\n";
    }
  }
  return out;
}

// What a value is completed with: nothing for numbers and for free text (names, titles,
// authors), the words of a set, else file names (folders only where the value is one).
std::string CompleteValue(const CLI::Option& option) {
  const std::vector<std::string> words = SetWords(option);
  if (!words.empty()) {
    std::string list;
    for (const std::string& w : words) list += (list.empty() ? "" : " ") + w;
    return "COMPREPLY=($(compgen -W \"" + list + "\" -- \"$cur\"))";
  }
  const std::string value = ValueName(option);
  if (value != "TEXT") return "COMPREPLY=()";
  std::string description = option.get_description();
  std::transform(description.begin(), description.end(), description.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (description.find("name") != std::string::npos ||
      description.find("author") != std::string::npos) {
    return "COMPREPLY=()";
  }
  if (description.rfind("folder", 0) == 0) return "_filedir -d";
  return "_filedir";
}

std::string BashCompletion(const CLI::App& app) {
  std::string commandList;
  for (const CLI::App* command : Commands(app)) {
    commandList += (commandList.empty() ? "" : " ") + command->get_name();
  }
  std::string out =
      "# bash completion for vrk, the Vornakle 00h toolbox: its commands, their options, and\n"
      "# file names where a command takes a file. Written by `vrk describe-commands --as bash`.\n"
      "_vrk() {\n"
      "  local cur prev words cword\n"
      "  _init_completion || return\n"
      "  local command='' i\n"
      "  for ((i = 1; i < cword; i++)); do\n"
      "    if [[ ${words[i]} != -* ]]; then\n"
      "      command=${words[i]}\n"
      "      break\n"
      "    fi\n"
      "  done\n"
      "  if [[ -z $command ]]; then\n"
      "    COMPREPLY=($(compgen -W \"" + commandList + " --help --version\" -- \"$cur\"))\n"
      "    return\n"
      "  fi\n"
      "  local options='' positional=_filedir\n"
      "  case $command in\n";
  for (const CLI::App* command : Commands(app)) {
    out += "    " + command->get_name() + ")\n";
    std::string options;
    std::string valueCases;
    std::string positional = "COMPREPLY=()";
    for (const CLI::Option* option : OptionsOf(*command)) {
      if (option->get_positional() && !option->nonpositional()) {
        positional = CompleteValue(*option);
        continue;
      }
      std::string names;
      for (const std::string& name : Names(*option)) {
        options += (options.empty() ? "" : " ") + name;
        names += (names.empty() ? "" : "|") + name;
      }
      if (TakesValue(*option)) {
        valueCases += "        " + names + ")\n          " + CompleteValue(*option) +
                      "\n          return\n          ;;\n";
      }
    }
    if (!valueCases.empty()) out += "      case $prev in\n" + valueCases + "      esac\n";
    out += "      options='" + options + " --help'\n";
    out += "      positional='" + positional + "'\n";
    out += "      ;;\n";
  }
  out +=
      "  esac\n"
      "  if [[ $cur == -* ]]; then\n"
      "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
      "  else\n"
      "    eval \"$positional\"\n"
      "  fi\n"
      "} &&\n"
      "  complete -F _vrk vrk\n";
  return out;
}

void Setup(CLI::App& app) {
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "describe-commands", "Write vrk's commands and options as a manual section or a bash completion");
  command->group("");  // a build step, not listed in the help
  command->add_option("--as", options->as, "man (the COMMANDS section of vrk(1)) or bash")
      ->required()
      ->check(CLI::IsMember({"man", "bash"}));
  command->callback([options, &app] {
    const std::string text = options->as == "man" ? ManualSection(app) : BashCompletion(app);
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0) throw vrk::Failure{"cannot write the description"};
  });
}

VRK_COMMAND(Setup);

}  // namespace
