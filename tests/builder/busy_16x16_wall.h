#pragma once
// The busy 16 x 16 wall the layout and close benchmarks time: model 3, 16 x 16
// outputs of 1920 x 1080 (64 output boards of 4) fed by 32 sources of
// 1280 x 720 on 8 input boards, and plans of up to 256 windows over it,
// each over 2 x 2 cells.
#include <cstdint>
#include <memory>

class CQelPlan;
class CQelProcessor;

inline constexpr int kBusyWallSide = 16;

// Processor 1 of that wall.
std::shared_ptr<CQelProcessor> MakeBusy16x16Processor();
// Gives `processor` the wall's kind, boards, sources and outputs.
void BuildBusy16x16(CQelProcessor& processor);
// A plan of `windows` windows on it, for the selected processor.
std::shared_ptr<CQelPlan> MakeBusy16x16Plan(int32_t windows);
