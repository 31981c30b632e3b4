#pragma once
#include <cstdint>

// The processor models, by the code the processor file and the links carry
// (CQelProcessor::GetKind); what each one is and does is its row in
// model/model_table.h.
enum ProcessorModel : int32_t {
    kModelOneScaler = 1,     // one scaler for the whole wall, own command text
    kModelSourceScalers = 2, // the sources' scalers, own command text
    kModel16x16 = 3,
    kModelLed = 4,
    kModel32x32 = 5,
    kModel16Part = 6,
    // The 8-part family, by how many parts the wall is cut into.
    kModel8PartTwo = 7,
    kModel8PartFour = 8,
    kModel8PartOne = 9,
    kModel8PartNine = 10,
};

// Source kinds (CQelSigSrc::GetType), as the slot and resolution replies
// report them.
inline constexpr int32_t kSrcNone = 0;
inline constexpr int32_t kSrcVideo = 1;
inline constexpr int32_t kSrcSdi = 2;
inline constexpr int32_t kSrcHdmi = 3;
inline constexpr int32_t kSrcIp = 7;
inline constexpr int32_t kSrcVideo5 = 8;
inline constexpr int32_t kSrcMultiView = 9;
inline constexpr int32_t kSrcVideo4 = 10;
inline constexpr int32_t kSrcCvbs = 11;
inline constexpr int32_t kSrc4K = 13;
inline constexpr int32_t kSrcVgaDvi = 101;

// A multi-view board's ports: its tiles, then the composites that each
// show six of them.
inline constexpr int32_t kMultiViewTiles = 24;
inline constexpr int32_t kMultiViewComposites = 4;
inline constexpr int32_t kTilesPerComposite = 6;
// A grouped video input (kSrcVideo5) is cut from the group picture on this
// port of its board.
inline constexpr int32_t kGroupPort = 4;
