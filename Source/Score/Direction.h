#pragma once
// The way a walk through an ordered sequence goes (chunks of a measure,
// measures of a staff or a system, systems of a part). One body serves
// both ways of a next/previous pair; the value is the step of an index.

namespace tv {

enum class Direction { Previous = -1, Next = 1 };

constexpr int StepOf(Direction direction)
{
    return static_cast<int>(direction);
}

} // namespace tv
