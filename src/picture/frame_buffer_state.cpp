/*
 * Defines the frame buffer globals; the address is null until assigned.
 */
#include "picture/frame_buffer.h"

uint8_t* frame_buffer = nullptr;
uint32_t frame_buffer_bytes = FB_BYTES;
