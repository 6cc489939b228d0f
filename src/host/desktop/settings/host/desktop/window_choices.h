/*
 * Ties the enum values to their words in fixed tables, which three templates search in order: from
 * word to value, from value to word, or into one line that lists the words.
 */
#pragma once
// The words for the window's choices, one table each, spelt the same on the
// command line and in the remembered window's file.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "host/desktop/desktop_settings.h"

namespace vexil::host {

template <typename Enum>
struct Choice {
    std::string_view name;
    Enum value;
};

// The size must match the entries: a larger one compiles, but adds blank choices that the searches
// and choiceList would walk too.
inline constexpr std::array<Choice<ScaleMode>, 3> kScaleChoices{
    {{"sharp", ScaleMode::Sharp}, {"nearest", ScaleMode::Nearest}, {"integer", ScaleMode::Integer}}};
inline constexpr std::array<Choice<AspectMode>, 2> kAspectChoices{
    {{"4:3", AspectMode::FourThree}, {"square", AspectMode::Square}}};
inline constexpr std::array<Choice<RenderPath>, 3> kRenderChoices{
    {{"auto", RenderPath::Auto}, {"gpu", RenderPath::Gpu}, {"surface", RenderPath::Surface}}};
inline constexpr std::array<Choice<PictureFilter>, 2> kFilterChoices{
    {{"none", PictureFilter::None}, {"crt", PictureFilter::Crt}}};

// The match is exact and minds case: "crt" is found in kFilterChoices, "CRT" gives nullopt.
template <typename Enum, std::size_t N>
std::optional<Enum> choiceNamed(const std::array<Choice<Enum>, N>& table, std::string_view name) {
    for (const auto& choice : table) {
        if (choice.name == name) return choice.value;
    }
    return std::nullopt;
}

// The view points at the table's own literal, so it outlives the call. A value without an entry
// gives "?".
template <typename Enum, std::size_t N>
std::string_view choiceName(const std::array<Choice<Enum>, N>& table, Enum value) {
    for (const auto& choice : table) {
        if (choice.value == value) return choice.name;
    }
    return "?";
}

// "sharp, nearest, integer"
template <typename Enum, std::size_t N>
std::string choiceList(const std::array<Choice<Enum>, N>& table) {
    std::string names;
    for (const auto& choice : table) {
        if (!names.empty()) names += ", ";
        names += choice.name;
    }
    return names;
}

}  // namespace vexil::host
