// gamestate.h: the game variables that the board and the lose dialog share.
#pragma once

#include <array>
#include <cstdint>

// A plain record, read and written directly by the board's procedures and the
// lose dialog. The arrays have five elements, of which 0 to 3 are used: the
// scoring takes its last column from their upper index less one.
struct GameState {
    std::int16_t PieceCount;
    std::int16_t CurRow;
    std::int16_t ColorsRight;
    std::int16_t PositionsRight;
    std::int16_t IconFrame;
    std::array<std::int16_t, 5> Answer;
    std::array<std::int16_t, 5> Guess;
};

// The one instance for the whole run. Static storage fills it with zeros before
// the first form loads, and nothing resets it as a whole; tests assign
// GameState{} to start from the same zeros.
inline GameState gameState{};
