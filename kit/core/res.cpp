// Resource text parser and the registry of compiled-in resource texts.
#include "kit/core/res.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include "kit/events.h"
#include "kit/resources.h"
#include "runtime/freefmt.h"

namespace kit::core {

// The four kinds that hold other controls; controls() reads a block's own lines into its children
// when this holds, and takes any other kind as a single line.
bool isBlock(ControlKind k) {
  return k == ControlKind::Row || k == ControlKind::Group || k == ControlKind::Tabs || k == ControlKind::Page;
}

namespace {

// A quoted token is never taken as a keyword, a number or "end", and it is the one that sets a
// control's or menu item's text.
struct Token {
  std::string text;
  bool quoted = false;
};

// Splits one line into words and quoted texts. False on an unterminated quote.
bool tokenize(std::string_view line, std::vector<Token>& out) {
  // The vector is cleared first because the parser reuses one token list for every line.
  out.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    // Blanks, tabs and carriage returns all separate words, so a text with CRLF line ends splits
    // as one with LF.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    Token t;
    if (c == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        // The run up to the next quote or escape, whole.
        const std::size_t run = line.find_first_of("\"\\", i);
        const std::size_t end = run == std::string_view::npos ? line.size() : run;
        t.text.append(line.substr(i, end - i));
        i = end;
        if (i == line.size()) break;
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (i < line.size()) {
          char e = line[i++];
          switch (e) {
            case 'n': t.text += '\n'; break;
            case 'r': t.text += '\r'; break;
            case 't': t.text += '\t'; break;
            default: t.text += e; break;
          }
        } else {
          // The lone backslash is kept, but the loop then ends without a closing quote, so the
          // line still counts as unterminated.
          t.text += d;  // a backslash that ends the line
        }
      }
      if (!closed) return false;
    } else {
      // A bare word runs to the next blank; min() turns npos into the line's end for the last
      // word. A quote inside a bare word stays part of it.
      const std::size_t end = std::min(line.find_first_of(" \t\r", i), line.size());
      t.text.assign(line.substr(i, end - i));
      i = end;
    }
    out.push_back(std::move(t));
  }
  return true;
}

bool toInt(const std::string& s, int& v) { return rt::parseInt(s, v); }

// Numbers of the texts have the decimal point whatever the locale.
bool toDouble(const std::string& s, double& v) { return rt::parseReal(s, v); }

std::string upperCase(std::string_view s) {
  std::string r(s);
  // The cast to unsigned char keeps bytes above 127 out of the negative range that std::toupper
  // does not take.
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// Reads one resource text a line at a time: toks_ holds the current line, and each statement
// method pulls further lines with nextLine() until its "end", writing finished entries into res_.
class Parser {
 public:
  Parser(std::string_view text, std::string_view origin, Resources& res) : text_(text), origin_(origin), res_(res) {}

  // Top-level lines must open a statement; any other word, or a quoted first token, stops the
  // whole parse with an error.
  bool run(std::string& error) {
    while (nextLine()) {
      const std::string& w = toks_[0].text;
      if (toks_[0].quoted) return fail("a statement must start with a keyword", error);
      if (w == "dialog") {
        if (!dialog(error)) return false;
      } else if (w == "menu") {
        if (!menu(error)) return false;
      } else if (w == "accelerators") {
        if (!accelerators(error)) return false;
      } else if (w == "strings") {
        if (!strings(error)) return false;
      } else if (w == "toolbar") {
        if (!toolbar(error)) return false;
      } else {
        return fail("unknown statement '" + w + "'", error);
      }
    }
    return true;
  }

 private:
  // Blank lines and lines whose first non-blank is '#' are skipped, yet lineNo_ counts them, so
  // messages give the line's place in the text.
  bool nextLine() {
    while (pos_ < text_.size()) {
      std::size_t e = text_.find('\n', pos_);
      if (e == std::string_view::npos) e = text_.size();
      std::string_view line = text_.substr(pos_, e - pos_);
      pos_ = e + 1;
      ++lineNo_;
      std::size_t f = line.find_first_not_of(" \t\r");
      if (f == std::string_view::npos || line[f] == '#') continue;
      // A line with an unterminated quote is still returned, with badQuote_ set, so the caller
      // reports it under its own line number.
      if (!tokenize(line, toks_)) {
        badQuote_ = true;
        return true;
      }
      badQuote_ = false;
      return true;
    }
    return false;
  }

  bool fail(const std::string& msg, std::string& error) {
    // For example "app.rc:12: unknown statement 'foo'".
    error = std::string(origin_) + ":" + std::to_string(lineNo_) + ": " + msg;
    return false;
  }

  bool checkQuote(std::string& error) {
    if (badQuote_) return fail("unterminated text", error);
    return true;
  }

  bool numberAt(std::size_t i, int& v, std::string& error) {
    // A quoted token never counts as a number, even when it holds only digits.
    if (i >= toks_.size() || toks_[i].quoted || !toInt(toks_[i].text, v))
      return fail("a number is expected", error);
    return true;
  }

  // Only a line holding the single bare word end closes a block; a quoted "end" or end with more
  // words does not.
  bool isEnd() const { return toks_.size() == 1 && !toks_[0].quoted && toks_[0].text == "end"; }

  // The kind a control's line names; nullopt for a word that names none.
  static std::optional<ControlKind> kindNamed(std::string_view word) {
    static constexpr std::pair<std::string_view, ControlKind> kinds[] = {
        {"label", ControlKind::Label},   {"text", ControlKind::Text},     {"edit", ControlKind::Edit},
        {"integer", ControlKind::Integer}, {"real", ControlKind::Real},   {"multiline", ControlKind::Multiline},
        {"check", ControlKind::Check},   {"radio", ControlKind::Radio},   {"list", ControlKind::List},
        {"combo", ControlKind::Combo},   {"button", ControlKind::Button}, {"grid", ControlKind::Grid},
        {"swatch", ControlKind::Swatch}, {"row", ControlKind::Row},       {"group", ControlKind::Group},
        {"tabs", ControlKind::Tabs},     {"page", ControlKind::Page},
    };
    for (const auto& [name, kind] : kinds)
      if (word == name) return kind;
    return std::nullopt;
  }

  // Reads tokens from `from` onward. A word is split at its first '=', so flag words ignore any
  // value ("default=3" still sets isDefault); a number option whose value is not an integer in its
  // range falls through to "unknown option", as does "when=0" or "width=-1". Quoted texts set
  // c.text, the last one winning.
  bool options(std::size_t from, ControlRes& c, std::string& error) {
    for (std::size_t i = from; i < toks_.size(); ++i) {
      const Token& t = toks_[i];
      if (t.quoted) {
        c.text = t.text;
        continue;
      }
      const std::string& o = t.text;
      std::size_t eq = o.find('=');
      std::string key = o.substr(0, eq);
      std::string val = eq == std::string::npos ? "" : o.substr(eq + 1);
      int n = 0;
      if (key == "default") c.isDefault = true;
      else if (key == "accept") c.accepts = true;
      else if (key == "readonly") c.readOnly = true;
      else if (key == "upper") c.upper = true;
      else if (key == "disabled") c.disabled = true;
      else if (key == "hidden") c.hidden = true;
      else if (key == "first") c.firstRadio = true;
      else if (key == "fit") c.fit = true;
      else if (key == "optional") c.optional = true;
      else if ((key == "when" || key == "unless") && toInt(val, n) && n > 0)
        (key == "when" ? c.when : c.unless).push_back(n);
      else if (key == "right") c.align = 1;
      else if (key == "center" || key == "centre") c.align = 2;
      else if ((key == "maxlen" || key == "width" || key == "lines" || key == "cols" || key == "rows") &&
               toInt(val, n) && n >= 0) {
        if (key == "maxlen") c.maxLen = n;
        else if (key == "width") c.width = n;
        else if (key == "lines") c.lines = n;
        else if (key == "cols") c.cols = n;
        else c.rows = n;
      } else {
        return fail("unknown option '" + o + "'", error);
      }
    }
    return true;
  }

  // Reads controls until "end"; companion lines go to the dialog.
  // `container` is the block being read (nullopt: the dialog itself).
  bool controls(DialogRes& d, std::vector<ControlRes>& into, std::optional<ControlKind> container, std::string& error) {
    while (nextLine()) {
      if (!checkQuote(error)) return false;
      if (isEnd()) return true;
      // A copy: reading the block's own lines below replaces the tokens.
      const std::string k = toks_[0].text;
      if (k == "set" || k == "range" || k == "items" || k == "column") {
        if (!companion(d, error)) return false;
        continue;
      }
      const std::optional<ControlKind> kind = kindNamed(k);
      // Inside tabs even an unknown word gets this message, since the test runs before the
      // unknown-control one.
      if (container == ControlKind::Tabs && kind != ControlKind::Page) return fail("a tab control holds only pages", error);
      if (kind == ControlKind::Page && container != ControlKind::Tabs) return fail("a page must be inside tabs", error);
      ControlRes c;
      std::size_t from = 1;
      // Groups and tabs carry a number after the keyword; rows and pages have none and keep id 0.
      if (kind && isBlock(*kind)) {
        c.kind = *kind;
        if (c.kind == ControlKind::Group || c.kind == ControlKind::Tabs) {
          if (!numberAt(1, c.id, error)) return false;
          from = 2;
        }
        if (!options(from, c, error)) return false;
        // A group or page may lay its controls out in a grid of cols= columns; rows= belongs to
        // grids alone.
        if (c.rows > 0 || (c.cols > 0 && c.kind != ControlKind::Group && c.kind != ControlKind::Page))
          return fail("cols= is an option of grids, groups and pages; rows= of grids", error);
        // The block's kind becomes the container, which is what lets a page stand inside tabs and
        // nowhere else.
        if (!controls(d, c.children, c.kind, error)) return false;
        into.push_back(std::move(c));
        continue;
      }
      if (!kind) return fail("unknown control '" + k + "'", error);
      c.kind = *kind;
      // Every control that is not a block needs a number as its second token.
      if (!numberAt(1, c.id, error)) return false;
      if (!options(2, c, error)) return false;
      if (c.kind == ControlKind::Grid && (c.cols <= 0 || c.rows <= 0)) return fail("a grid needs cols= and rows=", error);
      if (c.kind != ControlKind::Grid && (c.cols > 0 || c.rows > 0)) return fail("cols= and rows= are options of grids", error);
      if (c.kind != ControlKind::Integer && c.kind != ControlKind::Real && (c.optional || !c.when.empty() || !c.unless.empty()))
        return fail("optional, when= and unless= are options of number fields", error);
      into.push_back(std::move(c));
    }
    return fail("'end' missing", error);
  }

  // Handles the four lines whose data goes to the dialog by control number; the number is not
  // checked against the dialog's controls.
  bool companion(DialogRes& d, std::string& error) {
    const std::string& k = toks_[0].text;
    int id = 0;
    if (!numberAt(1, id, error)) return false;
    if (k == "set") {
      // The value may be quoted or bare; entries keep their order and repeats are kept.
      if (toks_.size() != 3) return fail("set ID VALUE", error);
      d.initial.emplace_back(id, toks_[2].text);
    } else if (k == "range") {
      double lo = 0, hi = 0;
      if (toks_.size() != 4 || !toDouble(toks_[2].text, lo) || !toDouble(toks_[3].text, hi))
        return fail("range ID LO HI", error);
      // A later range for the same number replaces the earlier one.
      d.ranges[id] = {lo, hi};
    } else if (k == "items") {
      // Several items lines for one number append to one list; a line with no texts still makes an
      // empty entry.
      auto& v = d.items[id];
      for (std::size_t i = 2; i < toks_.size(); ++i) v.push_back(toks_[i].text);
    } else {  // column GRID COL KIND options "heading"
      int col = 0;
      if (!numberAt(2, col, error)) return false;
      // Checked after the column number, so "column 9 x" reports a missing number before the
      // missing kind.
      if (toks_.size() < 4) return fail("column GRID COL KIND", error);
      ColumnRes c;
      const std::string& word = toks_[3].text;
      if (word == "text") c.kind = CellKind::Text;
      else if (word == "integer") c.kind = CellKind::Integer;
      else if (word == "real") c.kind = CellKind::Real;
      else return fail("column kind text, integer or real", error);
      for (std::size_t i = 4; i < toks_.size(); ++i) {
        const Token& t = toks_[i];
        if (t.quoted) {
          c.heading = t.text;
          continue;
        }
        int n = 0;
        if (t.text == "readonly") c.readOnly = true;
        else if (t.text == "upper") c.upper = true;
        else if (t.text == "right") c.align = 1;
        else if (t.text == "center" || t.text == "centre") c.align = 2;
        else if (t.text.rfind("width=", 0) == 0 && toInt(t.text.substr(6), n)) c.width = n;
        else if (t.text.rfind("range=", 0) == 0) {
          // "range=0:100" gives lo 0 and hi 100; without a colon, or with a part that is no real
          // number, the line fails.
          std::string r = t.text.substr(6);
          std::size_t colon = r.find(':');
          if (colon == std::string::npos || !toDouble(r.substr(0, colon), c.lo) || !toDouble(r.substr(colon + 1), c.hi))
            return fail("range=LO:HI", error);
          c.hasRange = true;
        } else {
          return fail("unknown column option '" + t.text + "'", error);
        }
      }
      // A later column line for the same grid and column replaces the earlier one whole.
      d.columns[id][col] = c;
    }
    return true;
  }

  // The switches named by when= and unless= are check boxes or radio buttons of the dialog.
  bool switchesKnown(const DialogRes& d, const std::vector<ControlRes>& controls, std::string& error) {
    // A std::function so that the lambda can call itself for the children.
    const std::function<const ControlRes*(const std::vector<ControlRes>&, int)> find =
        [&](const std::vector<ControlRes>& cs, int id) -> const ControlRes* {
      for (const ControlRes& c : cs) {
        // Rows, groups and tabs are passed over as matches because their numbers are not switches.
        if (c.id == id && c.kind != ControlKind::Row && c.kind != ControlKind::Group && c.kind != ControlKind::Tabs) return &c;
        if (const ControlRes* f = find(c.children, id)) return f;
      }
      return nullptr;
    };
    for (const ControlRes& c : controls) {
      for (const std::vector<int>* ids : {&c.when, &c.unless})
        for (int id : *ids) {
          const ControlRes* s = find(d.controls, id);
          if (!s || (s->kind != ControlKind::Check && s->kind != ControlKind::Radio))
            return fail("field " + std::to_string(c.id) + ": " + std::to_string(id) +
                            " is no check box or radio button of the dialog",
                        error);
        }
      if (!switchesKnown(d, c.children, error)) return false;
    }
    return true;
  }

  bool dialog(std::string& error) {
    if (!checkQuote(error)) return false;
    DialogRes d;
    // The caption is the optional third token; further tokens are ignored.
    if (!numberAt(1, d.id, error)) return false;
    if (toks_.size() >= 3) d.caption = toks_[2].text;
    if (!controls(d, d.controls, std::nullopt, error)) return false;
    // Runs only once every control is read, since a switch may appear after the field that names
    // it.
    if (!switchesKnown(d, d.controls, error)) return false;
    // The dialog is stored only when its whole block passed, replacing any dialog of the same
    // number; a failed one leaves no entry.
    res_.dialogs[d.id] = std::move(d);
    return true;
  }

  bool menuItems(std::vector<MenuItemRes>& into, std::string& error) {
    while (nextLine()) {
      if (!checkQuote(error)) return false;
      if (isEnd()) return true;
      const std::string& k = toks_[0].text;
      MenuItemRes m;
      // A separator takes no number or text; further words on its line are ignored.
      if (k == "separator") {
        m.type = MenuItemRes::Separator;
        into.push_back(m);
        continue;
      }
      std::size_t i = 1;
      if (k == "popup") {
        m.type = MenuItemRes::Popup;
        // A popup's number is optional and is read only when the next token is bare.
        if (i < toks_.size() && !toks_[i].quoted) {
          if (!numberAt(i, m.id, error)) return false;
          ++i;
        }
      } else if (k == "item") {
        if (!numberAt(i, m.id, error)) return false;
        ++i;
      } else {
        return fail("menu holds item, popup and separator lines", error);
      }
      if (i >= toks_.size() || !toks_[i].quoted) return fail("a menu text in quotes is expected", error);
      m.text = toks_[i++].text;
      for (; i < toks_.size(); ++i) {
        if (toks_[i].text == "checked") m.checked = true;
        else if (toks_[i].text == "greyed" || toks_[i].text == "disabled") m.greyed = true;
        else return fail("unknown menu option '" + toks_[i].text + "'", error);
      }
      // A popup reads its own items up to its own "end" before it is added.
      if (m.type == MenuItemRes::Popup && !menuItems(m.children, error)) return false;
      into.push_back(std::move(m));
    }
    return fail("'end' missing", error);
  }

  bool menu(std::string& error) {
    MenuRes m;
    if (!numberAt(1, m.id, error)) return false;
    if (!menuItems(m.items, error)) return false;
    res_.menus[m.id] = std::move(m);
    return true;
  }

  bool accelerators(std::string& error) {
    AccelRes a;
    if (!numberAt(1, a.id, error)) return false;
    while (nextLine()) {
      if (!checkQuote(error)) return false;
      if (isEnd()) {
        res_.accelerators[a.id] = std::move(a);
        return true;
      }
      KeyStroke k;
      int cmd = 0;
      // Exactly two tokens: a key name as parseKeyName reads it, then a command number. Bindings
      // keep table order and repeats.
      if (toks_.size() != 2 || !parseKeyName(toks_[0].text, k)) return fail("KEY COMMAND expected", error);
      if (!numberAt(1, cmd, error)) return false;
      a.bindings.emplace_back(k, cmd);
    }
    return fail("'end' missing", error);
  }

  bool strings(std::string& error) {
    while (nextLine()) {
      if (!checkQuote(error)) return false;
      if (isEnd()) return true;
      int id = 0;
      // Each entry line starts with its number; the "strings" line itself takes none.
      if (!numberAt(0, id, error)) return false;
      if (toks_.size() != 2 || !toks_[1].quoted) return fail("ID \"text\" expected", error);
      // Entries go in as each line is read, so a later error leaves earlier strings in place.
      res_.strings[id] = toks_[1].text;
    }
    return fail("'end' missing", error);
  }

  bool toolbar(std::string& error) {
    ToolbarRes t;
    if (!numberAt(1, t.id, error)) return false;
    // The size is read only when both width and height follow; with a third token alone the
    // default 16 by 16 stays.
    if (toks_.size() >= 4) {
      if (!numberAt(2, t.width, error) || !numberAt(3, t.height, error)) return false;
    }
    while (nextLine()) {
      if (!checkQuote(error)) return false;
      if (isEnd()) {
        res_.toolbars[t.id] = std::move(t);
        return true;
      }
      // A line may list any number of button numbers; all lines up to "end" add to one list.
      for (std::size_t i = 0; i < toks_.size(); ++i) {
        int b = 0;
        if (!numberAt(i, b, error)) return false;
        t.buttons.push_back(b);
      }
    }
    return fail("'end' missing", error);
  }

  // Views into the caller's text and name; they stay valid because a Parser lives only for one
  // parseResources call.
  std::string_view text_;
  std::string_view origin_;
  Resources& res_;
  std::size_t pos_ = 0;
  int lineNo_ = 0;
  std::vector<Token> toks_;
  bool badQuote_ = false;
};

// Owns copies, so registration may be handed views of short-lived strings.
struct Registered {
  std::string program, text, origin;
};

std::vector<Registered>& registry() {
  // A function-local static is built on its first use, whenever the first registration comes.
  static std::vector<Registered> r;
  return r;
}

struct ProgramRes {
  std::string program;
  // False makes the next programResources() call rebuild res from every registered text.
  bool parsed = false;
  Resources res;
};

ProgramRes& current() {
  static ProgramRes p;
  return p;
}

}  // namespace

bool parseResources(std::string_view text, std::string_view origin, Resources& res, std::string& error) {
  // A new parser for each text, so line numbers and position start afresh.
  Parser p(text, origin, res);
  return p.run(error);
}

bool parseKeyName(std::string_view name, KeyStroke& key) {
  // The stroke is reset, so a failed parse leaves no modifiers from an earlier one.
  key = {};
  std::string n(name);
  for (;;) {
    std::string u = upperCase(n);
    // Prefixes are matched without case, in any order and repeatedly; the length test requires
    // something after the '+', so "Ctrl+" alone is left whole and fails below, while "Ctrl++"
    // gives Ctrl with '+'.
    if (u.size() > 5 && u.rfind("CTRL+", 0) == 0) {
      key.modifiers |= ModCtrl;
      n = n.substr(5);
    } else if (u.size() > 6 && u.rfind("SHIFT+", 0) == 0) {
      key.modifiers |= ModShift;
      n = n.substr(6);
    } else if (u.size() > 4 && u.rfind("ALT+", 0) == 0) {
      key.modifiers |= ModAlt;
      n = n.substr(4);
    } else {
      break;
    }
  }
  if (n.empty()) return false;
  if (n.size() == 1) {
    unsigned char c = static_cast<unsigned char>(n[0]);
    if (c < 32 || c > 126) return false;
    // Letters are raised to capitals only with a modifier: "ctrl+a" gives 'A' with ModCtrl, while
    // "a" alone stays 'a'.
    key.code = std::isalpha(c) && key.modifiers ? std::toupper(c) : c;
    return true;
  }
  // Names are compared in capitals, so "PageUp" and "pageup" match alike.
  std::string u = upperCase(n);
  struct Named {
    const char* name;
    int code;
  };
  static const Named named[] = {
      {"ENTER", key::Enter},       {"RETURN", key::Enter},     {"ESC", key::Esc},        {"ESCAPE", key::Esc},
      {"TAB", key::Tab},           {"BACKSPACE", key::Backspace}, {"DELETE", key::Delete}, {"DEL", key::Delete},
      {"INSERT", key::Insert},     {"HOME", key::Home},        {"END", key::End},        {"PAGEUP", key::PageUp},
      {"PAGEDOWN", key::PageDown}, {"UP", key::Up},            {"DOWN", key::Down},      {"LEFT", key::Left},
      {"RIGHT", key::Right},       {"KP+", key::KPPlus},       {"KP-", key::KPMinus},    {"KP*", key::KPMultiply},
      {"KP/", key::KPDivide},      {"KP.", key::KPPoint},      {"SPACE", ' '},
  };
  for (const Named& k : named) {
    if (u == k.name) {
      key.code = k.code;
      return true;
    }
  }
  int n2 = 0;
  // "KP5" gives KP0 + 5.
  if (u.size() == 3 && u[0] == 'K' && u[1] == 'P' && std::isdigit(static_cast<unsigned char>(u[2]))) {
    key.code = key::KP0 + (u[2] - '0');
    return true;
  }
  // "F10" gives F1 + 9; F0 and F13 fail.
  if (u[0] == 'F' && toInt(u.substr(1), n2) && n2 >= 1 && n2 <= 12) {
    key.code = key::F1 + n2 - 1;
    return true;
  }
  return false;
}

Resources& programResources() {
  ProgramRes& p = current();
  // parsed is set before parsing, so texts with errors are not reparsed on every call; their error
  // goes to stderr and the remaining texts are still read, keeping the entries before the error.
  if (!p.parsed) {
    p.parsed = true;
    p.res = Resources();
    // The common texts first, then the program's own, so that they can replace common entries.
    // Texts added at run time ("*") come last.
    for (int pass = 0; pass < 3; ++pass) {
      for (const Registered& r : registry()) {
        const char* want = pass == 0 ? "common" : pass == 2 ? "*" : nullptr;
        // Pass 0 takes the "common" texts, pass 1 those of the selected program, pass 2 the "*"
        // texts; with a dialog 100 in a common text and in the program's own, the program's one is
        // parsed later and replaces it.
        if (want ? r.program != want : r.program != p.program) continue;
        std::string error;
        if (!parseResources(r.text, r.origin, p.res, error)) std::fprintf(stderr, "resources: %s\n", error.c_str());
      }
    }
  }
  return p.res;
}

void selectProgram(std::string_view program) {
  ProgramRes& p = current();
  // Selecting the same name again keeps the parsed resources.
  if (p.program != program) {
    p.program = std::string(program);
    p.parsed = false;
  }
}

}  // namespace kit::core

namespace kit {

bool registerResources(std::string_view program, std::string_view text, std::string_view origin) {
  // The text is not checked here; it is parsed when programResources() next runs.
  core::registry().push_back({std::string(program), std::string(text), std::string(origin)});
  // Any new text drops the cache, so it takes effect with all the others in pass order.
  core::current().parsed = false;
  return true;
}

bool addResources(std::string_view text, std::string_view origin) {
  // Parsed into a throwaway set first, so a text with a syntax error is refused and never
  // registered.
  core::Resources scratch;
  std::string error;
  if (!core::parseResources(text, origin, scratch, error)) {
    std::fprintf(stderr, "resources: %s\n", error.c_str());
    return false;
  }
  // Registered under "*", which the last pass reads, so these entries replace common and program
  // ones.
  return registerResources("*", text, origin);
}

}  // namespace kit
