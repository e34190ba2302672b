#pragma once
// The ten C functions that libdravik.so exports, as its callers declare
// them. Every array the library hands out is given back with Delete.

#include <cstdint>

extern "C" {

typedef void (*DravikLogFunction)(const char* line);

void Decoder(int id, const float* values, int count, std::uint64_t** out_shapes, int* out_count,
             float** out_values, int* out_total);
void Delete(void** buffer);
void DeleteModel(int id);
int FdeepFloatSize();
void GetInputShapes(int id, std::uint64_t** shapes, int* count);
int LoadModel(const char* path, bool verify, float verify_epsilon);
int LoadModelFromChar(const char* json_text, bool verify, float verify_epsilon);
void Predict(int id, const std::uint8_t* pixels, int width, int height, std::uint64_t** out_shapes,
             int* out_count, float** out_values, int* out_total);
void Predict_float(int id, const float* values, int count, std::uint64_t** out_shapes, int* out_count,
                   float** out_values, int* out_total);
void SetLogger(DravikLogFunction log);
}
