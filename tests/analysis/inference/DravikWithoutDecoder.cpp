// A stand-in library with every export of libdravik.so but Decoder. Every
// function answers as the real library does for a model it does not know.

#include "inference/DravikApi.h"

extern "C" {

int LoadModel(const char*, bool, float) { return 0; }
int LoadModelFromChar(const char*, bool, float) { return 0; }
void DeleteModel(int) {}
void GetInputShapes(int, std::uint64_t**, int*) {}
void Predict(int, const std::uint8_t*, int, int, std::uint64_t**, int*, float**, int*) {}
void Delete(void**) {}
int FdeepFloatSize() { return 4; }
void SetLogger(DravikLogFunction log) { log("the logger of a library without Decoder"); }
}
