// The English meaning of the system's Japanese messages and captions, which
// the tools print beside the message as it stands (the player and the JSON
// reports keep the Japanese text alone).
#pragma once

#include <string>
#include <string_view>

// The English meaning of `message` (UTF-8, as the system formats it, with
// its numbers and names filled in), or "" when it is not one of the
// system's Japanese texts.
std::string english_meaning(std::string_view message);

// `message`, then " [meaning]" when it has one (trailing line breaks of the
// message are dropped before the bracket).
std::string with_english(std::string_view message);
