/*
 * Turns colour text into 16-bit channel values, and back into text, for the interpreter and the
 * display's colour map. DzDisplay::parsecolor tries integers first, one number going to the fixed
 * palette and three to the channels, and leaves other text to lookupcolor, which reads # notation
 * or searches the name table. parsecolors applies it line by line, and setcolormap uses that to
 * fill the display's cells. The interpreter comes in through the colour service, which
 * installservice puts in place. The cells, their names and their uses are parallel lists, which
 * readcells must have prepared before they are indexed.
 */
#include "objects/colors.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "interpreter/services.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/display.h"

// lookupcolor runs a binary search over these rows, so they must stay in the order strcasecmp
// gives, digits before letters: "Gray10" and "Gray100" come before "Gray11", and "Gray2" follows
// "Gray19". A row out of order can make itself or others impossible to find. A name must contain
// no blanks, because the search key has lost its own. The numbers are red, green and blue as
// bytes. Two names for one shade need a row each, as Navy and NavyBlue have.
const DzColorNameRow Dzcolornames[] = {
    {"AliceBlue", 239, 247, 255},
    {"AntiqueWhite", 250, 235, 215},
    {"AntiqueWhite1", 255, 239, 219},
    {"AntiqueWhite2", 238, 223, 204},
    {"AntiqueWhite3", 205, 192, 176},
    {"AntiqueWhite4", 139, 131, 120},
    {"Aquamarine", 127, 255, 212},
    {"Aquamarine1", 127, 255, 212},
    {"Aquamarine2", 118, 238, 198},
    {"Aquamarine3", 102, 205, 170},
    {"Aquamarine4", 69, 139, 116},
    {"Azure", 240, 255, 255},
    {"Azure1", 240, 255, 255},
    {"Azure2", 224, 238, 238},
    {"Azure3", 193, 205, 205},
    {"Azure4", 131, 139, 139},
    {"Beige", 245, 245, 220},
    {"Bisque", 255, 228, 196},
    {"Bisque1", 255, 228, 196},
    {"Bisque2", 238, 213, 183},
    {"Bisque3", 205, 183, 158},
    {"Bisque4", 139, 125, 107},
    {"Black", 0, 0, 0},
    {"BlanchedAlmond", 255, 235, 205},
    {"Blue", 0, 0, 255},
    {"Blue1", 0, 0, 255},
    {"Blue2", 0, 0, 238},
    {"Blue3", 0, 0, 205},
    {"Blue4", 0, 0, 139},
    {"BlueViolet", 138, 43, 226},
    {"Brown", 165, 42, 42},
    {"Brown1", 255, 64, 64},
    {"Brown2", 238, 59, 59},
    {"Brown3", 205, 51, 51},
    {"Brown4", 139, 35, 35},
    {"Burlywood", 222, 184, 135},
    {"Burlywood1", 255, 211, 155},
    {"Burlywood2", 238, 197, 145},
    {"Burlywood3", 205, 170, 125},
    {"Burlywood4", 139, 115, 85},
    {"CadetBlue", 95, 158, 160},
    {"CadetBlue1", 152, 245, 255},
    {"CadetBlue2", 142, 229, 238},
    {"CadetBlue3", 122, 197, 205},
    {"CadetBlue4", 83, 134, 139},
    {"Chartreuse", 127, 255, 0},
    {"Chartreuse1", 127, 255, 0},
    {"Chartreuse2", 118, 238, 0},
    {"Chartreuse3", 102, 205, 0},
    {"Chartreuse4", 69, 139, 0},
    {"Chocolate", 210, 105, 30},
    {"Chocolate1", 255, 127, 36},
    {"Chocolate2", 238, 118, 33},
    {"Chocolate3", 205, 102, 29},
    {"Chocolate4", 139, 69, 19},
    {"Coral", 255, 127, 80},
    {"Coral1", 255, 114, 86},
    {"Coral2", 238, 106, 80},
    {"Coral3", 205, 91, 69},
    {"Coral4", 139, 62, 47},
    {"CornflowerBlue", 100, 149, 237},
    {"CornSilk", 255, 248, 220},
    {"CornSilk1", 255, 248, 220},
    {"CornSilk2", 238, 232, 205},
    {"CornSilk3", 205, 200, 177},
    {"CornSilk4", 139, 136, 120},
    {"Cyan", 0, 255, 255},
    {"Cyan1", 0, 255, 255},
    {"Cyan2", 0, 238, 238},
    {"Cyan3", 0, 205, 205},
    {"Cyan4", 0, 139, 139},
    {"DarkBlue", 0, 0, 139},
    {"DarkCyan", 0, 139, 139},
    {"DarkGoldenrod", 184, 134, 11},
    {"DarkGoldenrod1", 255, 185, 15},
    {"DarkGoldenrod2", 238, 173, 14},
    {"DarkGoldenrod3", 205, 149, 12},
    {"DarkGoldenrod4", 139, 101, 8},
    {"DarkGray", 169, 169, 169},
    {"DarkGreen", 0, 100, 0},
    {"DarkKhaki", 189, 183, 107},
    {"DarkMagenta", 139, 0, 139},
    {"DarkOliveGreen", 85, 107, 47},
    {"DarkOliveGreen1", 202, 255, 112},
    {"DarkOliveGreen2", 188, 238, 104},
    {"DarkOliveGreen3", 162, 205, 90},
    {"DarkOliveGreen4", 110, 139, 61},
    {"DarkOrange", 255, 140, 0},
    {"DarkOrange1", 255, 127, 0},
    {"DarkOrange2", 238, 118, 0},
    {"DarkOrange3", 205, 102, 0},
    {"DarkOrange4", 139, 69, 0},
    {"DarkOrchid", 153, 50, 204},
    {"DarkOrchid1", 191, 62, 255},
    {"DarkOrchid2", 178, 58, 238},
    {"DarkOrchid3", 154, 50, 205},
    {"DarkOrchid4", 104, 34, 139},
    {"DarkRed", 139, 0, 0},
    {"DarkSalmon", 233, 150, 122},
    {"DarkSeaGreen", 143, 188, 143},
    {"DarkSeaGreen1", 193, 255, 193},
    {"DarkSeaGreen2", 180, 238, 180},
    {"DarkSeaGreen3", 155, 205, 155},
    {"DarkSeaGreen4", 105, 139, 105},
    {"DarkSlateBlue", 72, 61, 139},
    {"DarkSlateGray", 47, 79, 79},
    {"DarkSlateGray1", 151, 255, 255},
    {"DarkSlateGray2", 141, 238, 238},
    {"DarkSlateGray3", 121, 205, 205},
    {"DarkSlateGray4", 82, 139, 139},
    {"DarkTurquoise", 0, 206, 209},
    {"DarkViolet", 148, 0, 211},
    {"DeepPink", 255, 20, 147},
    {"DeepPink1", 255, 20, 147},
    {"DeepPink2", 238, 18, 137},
    {"DeepPink3", 205, 16, 118},
    {"DeepPink4", 139, 10, 80},
    {"DeepSkyBlue", 0, 191, 255},
    {"DeepSkyBlue1", 0, 191, 255},
    {"DeepSkyBlue2", 0, 178, 238},
    {"DeepSkyBlue3", 0, 154, 205},
    {"DeepSkyBlue4", 0, 104, 139},
    {"DimGray", 105, 105, 105},
    {"DodgerBlue", 30, 144, 255},
    {"DodgerBlue1", 30, 144, 255},
    {"DodgerBlue2", 28, 134, 238},
    {"DodgerBlue3", 24, 116, 205},
    {"DodgerBlue4", 16, 78, 139},
    {"Firebrick", 178, 34, 34},
    {"Firebrick1", 255, 48, 48},
    {"Firebrick2", 238, 44, 44},
    {"Firebrick3", 205, 38, 38},
    {"Firebrick4", 139, 26, 26},
    {"FloralWhite", 255, 250, 240},
    {"ForestGreen", 34, 139, 34},
    {"Gainsboro", 220, 220, 220},
    {"GhostWhite", 248, 248, 255},
    {"Gold", 255, 215, 0},
    {"Gold1", 255, 215, 0},
    {"Gold2", 238, 201, 0},
    {"Gold3", 205, 173, 0},
    {"Gold4", 139, 117, 0},
    {"Goldenrod", 218, 165, 32},
    {"Goldenrod1", 255, 193, 37},
    {"Goldenrod2", 238, 180, 34},
    {"Goldenrod3", 205, 155, 29},
    {"Goldenrod4", 139, 105, 20},
    {"Gray", 190, 190, 190},
    {"Gray0", 0, 0, 0},
    {"Gray1", 3, 3, 3},
    {"Gray10", 26, 26, 26},
    {"Gray100", 255, 255, 255},
    {"Gray11", 28, 28, 28},
    {"Gray12", 31, 31, 31},
    {"Gray13", 33, 33, 33},
    {"Gray14", 36, 36, 36},
    {"Gray15", 38, 38, 38},
    {"Gray16", 41, 41, 41},
    {"Gray17", 43, 43, 43},
    {"Gray18", 46, 46, 46},
    {"Gray19", 48, 48, 48},
    {"Gray2", 5, 5, 5},
    {"Gray20", 51, 51, 51},
    {"Gray21", 54, 54, 54},
    {"Gray22", 56, 56, 56},
    {"Gray23", 59, 59, 59},
    {"Gray24", 61, 61, 61},
    {"Gray25", 64, 64, 64},
    {"Gray26", 66, 66, 66},
    {"Gray27", 69, 69, 69},
    {"Gray28", 71, 71, 71},
    {"Gray29", 74, 74, 74},
    {"Gray3", 8, 8, 8},
    {"Gray30", 77, 77, 77},
    {"Gray31", 79, 79, 79},
    {"Gray32", 82, 82, 82},
    {"Gray33", 84, 84, 84},
    {"Gray34", 87, 87, 87},
    {"Gray35", 89, 89, 89},
    {"Gray36", 92, 92, 92},
    {"Gray37", 94, 94, 94},
    {"Gray38", 97, 97, 97},
    {"Gray39", 99, 99, 99},
    {"Gray4", 10, 10, 10},
    {"Gray40", 102, 102, 102},
    {"Gray41", 105, 105, 105},
    {"Gray42", 107, 107, 107},
    {"Gray43", 110, 110, 110},
    {"Gray44", 112, 112, 112},
    {"Gray45", 115, 115, 115},
    {"Gray46", 117, 117, 117},
    {"Gray47", 120, 120, 120},
    {"Gray48", 122, 122, 122},
    {"Gray49", 125, 125, 125},
    {"Gray5", 13, 13, 13},
    {"Gray50", 116, 113, 112},
    {"Gray51", 130, 130, 130},
    {"Gray52", 133, 133, 133},
    {"Gray53", 135, 135, 135},
    {"Gray54", 138, 138, 138},
    {"Gray55", 140, 140, 140},
    {"Gray56", 143, 143, 143},
    {"Gray57", 145, 145, 145},
    {"Gray58", 148, 148, 148},
    {"Gray59", 150, 150, 150},
    {"Gray6", 15, 15, 15},
    {"Gray60", 153, 153, 153},
    {"Gray61", 156, 156, 156},
    {"Gray62", 158, 158, 158},
    {"Gray63", 161, 161, 161},
    {"Gray64", 163, 163, 163},
    {"Gray65", 166, 166, 166},
    {"Gray66", 168, 168, 168},
    {"Gray67", 171, 171, 171},
    {"Gray68", 173, 173, 173},
    {"Gray69", 176, 176, 176},
    {"Gray7", 18, 18, 18},
    {"Gray70", 179, 179, 179},
    {"Gray71", 181, 181, 181},
    {"Gray72", 184, 184, 184},
    {"Gray73", 186, 186, 186},
    {"Gray74", 189, 189, 189},
    {"Gray75", 191, 191, 191},
    {"Gray76", 194, 194, 194},
    {"Gray77", 196, 196, 196},
    {"Gray78", 199, 199, 199},
    {"Gray79", 201, 201, 201},
    {"Gray8", 20, 20, 20},
    {"Gray80", 204, 204, 204},
    {"Gray81", 207, 207, 207},
    {"Gray82", 209, 209, 209},
    {"Gray83", 212, 212, 212},
    {"Gray84", 214, 214, 214},
    {"Gray85", 217, 217, 217},
    {"Gray86", 219, 219, 219},
    {"Gray87", 222, 222, 222},
    {"Gray88", 224, 224, 224},
    {"Gray89", 227, 227, 227},
    {"Gray9", 23, 23, 23},
    {"Gray90", 229, 229, 229},
    {"Gray91", 232, 232, 232},
    {"Gray92", 235, 235, 235},
    {"Gray93", 237, 237, 237},
    {"Gray94", 240, 240, 240},
    {"Gray95", 242, 242, 242},
    {"Gray96", 245, 245, 245},
    {"Gray97", 247, 247, 247},
    {"Gray98", 250, 250, 250},
    {"Gray99", 252, 252, 252},
    {"Green", 0, 255, 0},
    {"Green1", 0, 255, 0},
    {"Green2", 0, 238, 0},
    {"Green3", 0, 205, 0},
    {"Green4", 0, 139, 0},
    {"GreenYellow", 173, 255, 47},
    {"Honeydew", 240, 255, 240},
    {"Honeydew1", 240, 255, 240},
    {"Honeydew2", 224, 238, 224},
    {"Honeydew3", 193, 205, 193},
    {"Honeydew4", 131, 139, 131},
    {"HotPink", 255, 105, 180},
    {"HotPink1", 255, 110, 180},
    {"HotPink2", 238, 106, 167},
    {"HotPink3", 205, 96, 144},
    {"HotPink4", 139, 58, 98},
    {"IndianRed", 205, 92, 92},
    {"IndianRed1", 255, 106, 106},
    {"IndianRed2", 238, 99, 99},
    {"IndianRed3", 205, 85, 85},
    {"IndianRed4", 139, 58, 58},
    {"Ivory", 255, 255, 240},
    {"Ivory1", 255, 255, 240},
    {"Ivory2", 238, 238, 224},
    {"Ivory3", 205, 205, 193},
    {"Ivory4", 139, 139, 131},
    {"Khaki", 240, 230, 140},
    {"Khaki1", 255, 246, 143},
    {"Khaki2", 238, 230, 133},
    {"Khaki3", 205, 198, 115},
    {"Khaki4", 139, 134, 78},
    {"Lavender", 230, 230, 250},
    {"LavenderBlush", 255, 240, 245},
    {"LavenderBlush1", 255, 240, 245},
    {"LavenderBlush2", 238, 224, 229},
    {"LavenderBlush3", 205, 193, 197},
    {"LavenderBlush4", 139, 131, 134},
    {"LawnGreen", 124, 252, 0},
    {"LemonChiffon", 255, 250, 205},
    {"LemonChiffon1", 255, 250, 205},
    {"LemonChiffon2", 238, 233, 191},
    {"LemonChiffon3", 205, 201, 165},
    {"LemonChiffon4", 139, 137, 112},
    {"LightBlue", 173, 216, 230},
    {"LightBlue1", 191, 239, 255},
    {"LightBlue2", 178, 223, 238},
    {"LightBlue3", 154, 192, 205},
    {"LightBlue4", 104, 131, 139},
    {"LightCoral", 240, 128, 128},
    {"LightCyan", 224, 255, 255},
    {"LightCyan1", 224, 255, 255},
    {"LightCyan2", 209, 238, 238},
    {"LightCyan3", 180, 205, 205},
    {"LightCyan4", 122, 139, 139},
    {"LightGoldenrod", 238, 221, 130},
    {"LightGoldenrod1", 255, 236, 139},
    {"LightGoldenrod2", 238, 220, 130},
    {"LightGoldenrod3", 205, 190, 112},
    {"LightGoldenrod4", 139, 129, 76},
    {"LightGoldenrodYellow", 250, 250, 210},
    {"LightGray", 211, 211, 211},
    {"LightGreen", 144, 238, 144},
    {"LightPink", 255, 182, 193},
    {"LightPink1", 255, 174, 185},
    {"LightPink2", 238, 162, 173},
    {"LightPink3", 205, 140, 149},
    {"LightPink4", 139, 95, 101},
    {"LightSalmon", 255, 160, 122},
    {"LightSalmon1", 255, 160, 122},
    {"LightSalmon2", 238, 149, 114},
    {"LightSalmon3", 205, 129, 98},
    {"LightSalmon4", 139, 87, 66},
    {"LightSeaGreen", 32, 178, 170},
    {"LightSkyBlue", 135, 206, 250},
    {"LightSkyBlue1", 176, 226, 255},
    {"LightSkyBlue2", 164, 211, 238},
    {"LightSkyBlue3", 141, 182, 205},
    {"LightSkyBlue4", 96, 123, 139},
    {"LightSlateBlue", 132, 112, 255},
    {"LightSlateGray", 119, 136, 153},
    {"LightSteelBlue", 176, 196, 222},
    {"LightSteelBlue1", 202, 225, 255},
    {"LightSteelBlue2", 188, 210, 238},
    {"LightSteelBlue3", 162, 181, 205},
    {"LightSteelBlue4", 110, 123, 139},
    {"LightYellow", 255, 255, 224},
    {"LightYellow1", 255, 255, 224},
    {"LightYellow2", 238, 238, 209},
    {"LightYellow3", 205, 205, 180},
    {"LightYellow4", 139, 139, 122},
    {"LimeGreen", 50, 205, 50},
    {"Linen", 250, 240, 230},
    {"Magenta", 244, 62, 255},
    {"Magenta1", 255, 0, 255},
    {"Magenta2", 238, 0, 238},
    {"Magenta3", 205, 0, 205},
    {"Magenta4", 139, 0, 139},
    {"Maroon", 176, 48, 96},
    {"Maroon1", 255, 52, 179},
    {"Maroon2", 238, 48, 167},
    {"Maroon3", 205, 41, 144},
    {"Maroon4", 139, 28, 98},
    {"MediumAquamarine", 102, 205, 170},
    {"MediumBlue", 0, 0, 205},
    {"MediumForestGreen", 107, 142, 35},
    {"MediumGoldenrod", 234, 234, 173},
    {"MediumOrchid", 186, 85, 211},
    {"MediumOrchid1", 224, 102, 255},
    {"MediumOrchid2", 209, 95, 238},
    {"MediumOrchid3", 180, 82, 205},
    {"MediumOrchid4", 122, 55, 139},
    {"MediumPurple", 147, 112, 219},
    {"MediumPurple1", 171, 130, 255},
    {"MediumPurple2", 159, 121, 238},
    {"MediumPurple3", 137, 104, 205},
    {"MediumPurple4", 93, 71, 139},
    {"MediumSeaGreen", 60, 179, 113},
    {"MediumSlateBlue", 123, 104, 238},
    {"MediumSpringGreen", 0, 250, 154},
    {"MediumTurquoise", 72, 209, 204},
    {"MediumVioletRed", 199, 21, 133},
    {"MidnightBlue", 25, 25, 112},
    {"MintCream", 245, 255, 250},
    {"MistyRose", 255, 228, 225},
    {"MistyRose1", 255, 228, 225},
    {"MistyRose2", 238, 213, 210},
    {"MistyRose3", 205, 183, 181},
    {"MistyRose4", 139, 125, 123},
    {"Moccasin", 255, 228, 181},
    {"NavajoWhite", 255, 222, 173},
    {"NavajoWhite1", 255, 222, 173},
    {"NavajoWhite2", 238, 207, 161},
    {"NavajoWhite3", 205, 179, 139},
    {"NavajoWhite4", 139, 121, 94},
    {"Navy", 0, 0, 128},
    {"NavyBlue", 0, 0, 128},
    {"OldLace", 253, 245, 230},
    {"OliveDrab", 107, 142, 35},
    {"OliveDrab1", 192, 255, 62},
    {"OliveDrab2", 179, 238, 58},
    {"OliveDrab3", 154, 205, 50},
    {"OliveDrab4", 105, 139, 34},
    {"Orange", 248, 122, 23},
    {"Orange1", 255, 165, 0},
    {"Orange2", 238, 154, 0},
    {"Orange3", 205, 133, 0},
    {"Orange4", 139, 90, 0},
    {"OrangeRed", 255, 69, 0},
    {"OrangeRed1", 255, 69, 0},
    {"OrangeRed2", 238, 64, 0},
    {"OrangeRed3", 205, 55, 0},
    {"OrangeRed4", 139, 37, 0},
    {"Orchid", 218, 112, 214},
    {"Orchid1", 255, 131, 250},
    {"Orchid2", 238, 122, 233},
    {"Orchid3", 205, 105, 201},
    {"Orchid4", 139, 71, 137},
    {"PaleGoldenrod", 238, 232, 170},
    {"PaleGreen", 152, 251, 152},
    {"PaleGreen1", 154, 255, 154},
    {"PaleGreen2", 144, 238, 144},
    {"PaleGreen3", 124, 205, 124},
    {"PaleGreen4", 84, 139, 84},
    {"PaleTurquoise", 175, 238, 238},
    {"PaleTurquoise1", 187, 255, 255},
    {"PaleTurquoise2", 174, 238, 238},
    {"PaleTurquoise3", 150, 205, 205},
    {"PaleTurquoise4", 102, 139, 139},
    {"PaleVioletRed", 219, 112, 147},
    {"PaleVioletRed1", 255, 130, 171},
    {"PaleVioletRed2", 238, 121, 159},
    {"PaleVioletRed3", 205, 104, 137},
    {"PaleVioletRed4", 139, 71, 93},
    {"PapayaWhip", 255, 239, 213},
    {"PeachPuff", 255, 218, 185},
    {"PeachPuff1", 255, 218, 185},
    {"PeachPuff2", 238, 203, 173},
    {"PeachPuff3", 205, 175, 149},
    {"PeachPuff4", 139, 119, 101},
    {"Peru", 205, 133, 63},
    {"Pink", 255, 192, 203},
    {"Pink1", 255, 181, 197},
    {"Pink2", 238, 169, 184},
    {"Pink3", 205, 145, 158},
    {"Pink4", 139, 99, 108},
    {"Plum", 221, 160, 221},
    {"Plum1", 255, 187, 255},
    {"Plum2", 238, 174, 238},
    {"Plum3", 205, 150, 205},
    {"Plum4", 139, 102, 139},
    {"PowderBlue", 176, 224, 230},
    {"Purple", 160, 32, 240},
    {"Purple1", 155, 48, 255},
    {"Purple2", 145, 44, 238},
    {"Purple3", 125, 38, 205},
    {"Purple4", 85, 26, 139},
    {"Red", 255, 0, 0},
    {"Red1", 255, 0, 0},
    {"Red2", 238, 0, 0},
    {"Red3", 205, 0, 0},
    {"Red4", 139, 0, 0},
    {"RosyBrown", 188, 143, 143},
    {"RosyBrown1", 255, 193, 193},
    {"RosyBrown2", 238, 180, 180},
    {"RosyBrown3", 205, 155, 155},
    {"RosyBrown4", 139, 105, 105},
    {"RoyalBlue", 65, 105, 225},
    {"RoyalBlue1", 72, 118, 255},
    {"RoyalBlue2", 67, 110, 238},
    {"RoyalBlue3", 58, 95, 205},
    {"RoyalBlue4", 39, 64, 139},
    {"SaddleBrown", 139, 69, 19},
    {"Salmon", 250, 128, 114},
    {"Salmon1", 255, 140, 105},
    {"Salmon2", 238, 130, 98},
    {"Salmon3", 205, 112, 84},
    {"Salmon4", 139, 76, 57},
    {"SandyBrown", 244, 164, 96},
    {"SeaGreen", 46, 139, 87},
    {"SeaGreen1", 84, 255, 159},
    {"SeaGreen2", 78, 238, 148},
    {"SeaGreen3", 67, 205, 128},
    {"SeaGreen4", 46, 139, 87},
    {"Seashell", 255, 245, 238},
    {"Seashell1", 255, 245, 238},
    {"Seashell2", 238, 229, 222},
    {"Seashell3", 205, 197, 191},
    {"Seashell4", 139, 134, 130},
    {"Sienna", 160, 82, 45},
    {"Sienna1", 255, 130, 71},
    {"Sienna2", 238, 121, 66},
    {"Sienna3", 205, 104, 57},
    {"Sienna4", 139, 71, 38},
    {"SkyBlue", 135, 206, 235},
    {"SkyBlue1", 135, 206, 255},
    {"SkyBlue2", 126, 192, 238},
    {"SkyBlue3", 108, 166, 205},
    {"SkyBlue4", 74, 112, 139},
    {"SlateBlue", 106, 90, 205},
    {"SlateBlue1", 131, 111, 255},
    {"SlateBlue2", 122, 103, 238},
    {"SlateBlue3", 105, 89, 205},
    {"SlateBlue4", 71, 60, 139},
    {"SlateGray", 112, 128, 144},
    {"SlateGray1", 198, 226, 255},
    {"SlateGray2", 185, 211, 238},
    {"SlateGray3", 159, 182, 205},
    {"SlateGray4", 108, 123, 139},
    {"Snow", 255, 250, 250},
    {"Snow1", 255, 250, 250},
    {"Snow2", 238, 233, 233},
    {"Snow3", 205, 201, 201},
    {"Snow4", 139, 137, 137},
    {"SpringGreen", 0, 255, 127},
    {"SpringGreen1", 0, 255, 127},
    {"SpringGreen2", 0, 238, 118},
    {"SpringGreen3", 0, 205, 102},
    {"SpringGreen4", 0, 139, 69},
    {"SteelBlue", 70, 130, 180},
    {"SteelBlue1", 99, 184, 255},
    {"SteelBlue2", 92, 172, 238},
    {"SteelBlue3", 79, 148, 205},
    {"SteelBlue4", 54, 100, 139},
    {"Tan", 210, 180, 140},
    {"Tan1", 255, 165, 79},
    {"Tan2", 238, 154, 73},
    {"Tan3", 205, 133, 63},
    {"Tan4", 139, 90, 43},
    {"Thistle", 216, 191, 216},
    {"Thistle1", 255, 225, 255},
    {"Thistle2", 238, 210, 238},
    {"Thistle3", 205, 181, 205},
    {"Thistle4", 139, 123, 139},
    {"Tomato", 255, 99, 71},
    {"Tomato1", 255, 99, 71},
    {"Tomato2", 238, 92, 66},
    {"Tomato3", 205, 79, 57},
    {"Tomato4", 139, 54, 38},
    {"Transparent", 0, 0, 0},
    {"Turquoise", 64, 224, 208},
    {"Turquoise1", 0, 245, 255},
    {"Turquoise2", 0, 229, 238},
    {"Turquoise3", 0, 197, 205},
    {"Turquoise4", 0, 134, 139},
    {"Violet", 238, 130, 238},
    {"VioletRed", 208, 32, 144},
    {"VioletRed1", 255, 62, 150},
    {"VioletRed2", 238, 58, 140},
    {"VioletRed3", 205, 50, 120},
    {"VioletRed4", 139, 34, 82},
    {"Wheat", 245, 222, 179},
    {"Wheat1", 255, 231, 186},
    {"Wheat2", 238, 216, 174},
    {"Wheat3", 205, 186, 150},
    {"Wheat4", 139, 126, 102},
    {"White", 255, 255, 255},
    {"WhiteSmoke", 245, 245, 245},
    {"Yellow", 255, 255, 0},
    {"Yellow1", 255, 255, 0},
    {"Yellow2", 238, 238, 0},
    {"Yellow3", 205, 205, 0},
    {"Yellow4", 139, 139, 0},
    {"YellowGreen", 154, 205, 50},
};
// Computed from the array, so it follows when rows are added. It bounds the search in lookupcolor
// and the list in getcolornames.
const size_t Dzncolornames = sizeof Dzcolornames / sizeof Dzcolornames[0];

namespace {

// The colour service of the interpreter: "is a color" and the colour
// properties of the engine read colours here.
class DzColorModuleService : public DzColorService {
public:
  // The parsed value is thrown away; what counts is whether the text can be read. Numbers pass
  // too: "7" is a palette entry and so a colour.
  bool iscolor(DzValueHolder &ep) override {
    DzColor c;
    return DzDisplay::parsecolor(ep.text, c, nullptr);
  }
  // name comes back as the given text for a colour name or # notation, and empty for numbers.
  bool parsecolor(DzSlice text, DzColor &color, std::string &name) override {
    return DzDisplay::parsecolor(text, color, &name);
  }
};
DzColorModuleService colorservice;

void installservice() { Dzcolorservice.install(&colorservice); }

// Multiplying by 257 writes the byte twice, so 0x12 becomes 0x1212 and 255 becomes 65535: full
// intensity stays full. Shifting right by 8 gives the byte back, which getcolormap relies on.
void setbytes(DzColor &c, uint8_t r, uint8_t g, uint8_t b) {
  c.red = (uint16_t)(r * 257);
  c.green = (uint16_t)(g * 257);
  c.blue = (uint16_t)(b * 257);
  c.flags = DZ_COLOR_RGB;
}

// Knows only lower-case letters, so the text must be lowered first, as lookupcolor does. The
// result is -1 for a character that is no digit.
int hexdigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// n hexadecimal digits widened to 16 bits by repeating their bits
// ("f" is 0xffff, "12" is 0x1212).
bool hexchannel(const char *p, int n, uint16_t &out) {
  // lookupcolor passes an n of 1 to 4, so v fits in 16 bits. The first character that is no digit
  // ends the call with out untouched.
  uint32_t v = 0;
  for (int i = 0; i < n; i++) {
    int d = hexdigit(p[i]);
    if (d < 0)
      return false;
    v = (v << 4) | (uint32_t)d;
  }
  // Copies of v, each 4 * n bits wide, are laid side by side from the top bit down. A copy that
  // sticks out at the bottom is shifted right, so only its leading digits remain. For "abc" s is 4
  // and then -8, which gives 0xabc0 | 0xa = 0xabca. For one digit s is 12, 8, 4 and 0; for four
  // digits the single step s = 0 keeps v as it is.
  uint32_t wide = 0;
  for (int s = 16 - 4 * n; s > -4 * n; s -= 4 * n)
    wide |= s >= 0 ? v << s : v >> -s;
  out = (uint16_t)wide;
  return true;
}

}  // namespace

// This table has no globals of its own; it is there so that installservice runs as its reset step.
DZ_GLOBALS_DEFINE(colors, DZ_GLOBALS_NONE, installservice)

void colors_palette(uint16_t number, uint8_t &red, uint8_t &green,
                    uint8_t &blue) {
  // These are the multiples of 17 from 238 down to 17, without 204, 153, 102 and 51. Those four
  // are multiples of 51, which the colour cube below already covers.
  static const uint8_t ramp[10] = {238, 221, 187, 170, 136,
                                   119, 85,  68,  34,  17};
  // Palette numbers count from 1 and are clamped, so 0 gives the first entry and 300 the last.
  // After this i lies between 0 and 255.
  uint16_t i = number < 1 ? 0 : number > 256 ? 255 : (uint16_t)(number - 1);
  // Zero is what the single-colour ramps need in their other two channels. It is also the whole
  // result for i = 255, which no branch below handles: entry 256 is black.
  red = green = blue = 0;
  if (i < 215) {
    // A cube of six levels per channel, from 255 down to 0 in steps of 51, with blue changing
    // fastest and red slowest. Number 1 is white. Number 100 has i = 99: red is 255 - 51 * 2 =
    // 153, green 255 - 51 * 4 = 51 and blue 255 - 51 * 3 = 102. The cube's 216th colour would be
    // black, so the branch stops one short and black comes at the end of the palette.
    red = (uint8_t)(255 - 51 * (i / 36));
    green = (uint8_t)(255 - 51 * ((i / 6) % 6));
    blue = (uint8_t)(255 - 51 * (i % 6));
  } else if (i < 225) {
    // Ten reds come first, then ten greens and ten blues, each running from light to dark. Number
    // 216 has i = 215 and takes ramp[0], which makes 238,0,0.
    red = ramp[i - 215];
  } else if (i < 235) {
    green = ramp[i - 225];
  } else if (i < 245) {
    blue = ramp[i - 235];
  } else if (i < 255) {
    // The greys are numbers 246 to 255, from 238,238,238 down to 17,17,17.
    red = green = blue = ramp[i - 245];
  }
}

// Reads # notation or a colour name. color is written only once the whole text has been
// understood, so a false result leaves it as it was.
bool DzDisplay::lookupcolor(DzSlice text, DzColor &color) {
  std::string s;
  s.reserve(text.len);
  // Lowering the text lets hexdigit do with a to f. The cast matters: tolower is undefined for
  // negative values other than EOF, which a plain char above 127 can become.
  for (uint32_t i = 0; i < text.len; i++)
    s += (char)tolower((unsigned char)text.ptr[i]);
  // The # has to be the very first character. Blanks are removed further down, for names only, so
  // " #fff" is searched as a name and not found.
  if (!s.empty() && s[0] == '#') {
    size_t len = s.size();
    if (len != 4 && len != 7 && len != 10 && len != 13)
      return false;
    // One # and three groups of equal length, of 1 to 4 digits, make 4, 7, 10 or 13 characters.
    // "#ff8000" has 7, so n is 2 and the groups start at 1, 3 and 5, which gives 0xffff, 0x8080
    // and 0.
    int n = (int)(len - 1) / 3;
    // The channels are collected in locals so that a bad digit in the last group cannot leave
    // color half written.
    uint16_t r, g, b;
    if (!hexchannel(&s[1], n, r) || !hexchannel(&s[1 + n], n, g) ||
        !hexchannel(&s[1 + 2 * n], n, b))
      return false;
    color.red = r;
    color.green = g;
    color.blue = b;
    color.flags = DZ_COLOR_RGB;
    return true;
  }
  // Blanks are dropped wherever they stand, so "light blue" finds LightBlue. An empty key sorts
  // before every row, and the search then ends without a match.
  std::string key;
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
      key += c;
  // The candidates are the rows from lo up to but not including hi. Each miss drops the middle row
  // and one side of it, so the range empties when the name is not there. The comparison must be
  // the one the table is sorted by.
  size_t lo = 0, hi = Dzncolornames;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    int cmp = strcasecmp(key.c_str(), Dzcolornames[mid].name);
    if (cmp == 0) {
      const DzColorNameRow &row = Dzcolornames[mid];
      setbytes(color, row.red, row.green, row.blue);
      return true;
    }
    if (cmp < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return false;
}

// Accepts one palette number, three channel numbers, # notation or a name. The name argument may
// be null when the caller has no use for it. When the result is false, neither color nor name has
// been changed.
bool DzDisplay::parsecolor(DzSlice text, DzColor &color, std::string *name) {
  const char *p = text.ptr != nullptr ? text.ptr : "";
  uint32_t len = text.len;
  bool ok;
  // The scan moves p and len past what it has read, so len afterwards tells whether more text
  // follows the number.
  int32_t r = util_scan_integer(p, len, ',', ok, false, false);
  if (!ok) {
    // Only a failure at the first number leads to the name table. Text such as "12,red,0" is
    // refused further down and is not tried as a name.
    if (!lookupcolor(text, color))
      return false;
    // The text is kept as it was written, with its case and blanks, not as the table spells it. #
    // notation is kept in the same way.
    if (name != nullptr)
      name->assign(text.ptr != nullptr ? text.ptr : "", text.len);
    return true;
  }
  // Text left after the first number means the channel form. Nothing may follow the third number,
  // so a fourth one makes the text invalid.
  if (len != 0) {
    int32_t g = util_scan_integer(p, len, ',', ok, false, false);
    if (!ok)
      return false;
    int32_t b = util_scan_integer(p, len, ',', ok, false, false);
    if (!ok || len != 0)
      return false;
    // Numbers outside 0..255 are not refused: the product wraps in 16 bits.
    color.red = (uint16_t)(r * 257);
    // For 255 the product is 65535, a full channel. For 256 it is 65792, of which 16 bits keep
    // 256, almost black.
    color.green = (uint16_t)(g * 257);
    color.blue = (uint16_t)(b * 257);
    color.flags = DZ_COLOR_RGB;
  } else {
    uint8_t rb, gb, bb;
    // The number is clamped while it is still 32 bits wide: cut to 16 bits first, 65537 would turn
    // into 1. Zero and negative numbers give entry 1, white, and numbers above 256 give entry 256,
    // black.
    colors_palette(r > 256 ? 256 : r < 1 ? 1 : (uint16_t)r, rb, gb, bb);
    setbytes(color, rb, gb, bb);
  }
  // An empty name marks a colour given in numbers; getcolormap goes by this when it chooses
  // between a cell's name and its channel values.
  if (name != nullptr)
    name->clear();
  return true;
}

// Line i of the text belongs to entry i, and both arrays must have room for count entries. With a
// count of 4, the lines "red", an empty one and "blue" fill entries 0 and 2 and leave 1 and 3 with
// flags 0. Lines beyond count are not read.
bool DzDisplay::parsecolors(DzSlice text, DzColor *colors, std::string *names,
                            uint16_t count) {
  const char *p = text.ptr != nullptr ? text.ptr : "";
  const char *end = p + text.len;
  for (uint16_t i = 0; i < count; i++) {
    // A flags value of 0 marks an entry for which no colour was given. The channels are not reset,
    // so such an entry keeps its former red, green and blue.
    colors[i].flags = 0;
    names[i].clear();
  }
  for (uint16_t i = 0; i < count && p < end; i++) {
    // The last line needs no newline; without one it runs to the end of the text. A newline at the
    // very end adds no further line, because p then equals end and the loop stops.
    const char *eol = (const char *)memchr(p, '\n', (size_t)(end - p));
    if (eol == nullptr)
      eol = end;
    DzSlice line(p, (uint32_t)(eol - p));
    // An empty line is not an error: it uses up its entry and leaves it without a colour.
    if (line.len != 0 && !DzDisplay::parsecolor(line, colors[i], &names[i])) {
      // One bad line fails the whole text. Every name is wiped, those of the good lines before it
      // included.
      for (uint16_t j = 0; j < count; j++)
        names[j].clear();
      return false;
    }
    p = eol < end ? eol + 1 : end;
  }
  return true;
}

// The names come in table order, so the list is sorted without further work. The newline goes
// before each name but the first, so none follows the last.
void DzDisplay::getcolornames(DzValueHolder &vh) {
  std::string text;
  // Twelve bytes a name is an estimate that spares the string repeated growth. Being off costs
  // some time or memory, not correctness.
  text.reserve(Dzncolornames * 12);
  for (size_t i = 0; i < Dzncolornames; i++) {
    if (i != 0)
      text += '\n';
    text += Dzcolornames[i].name;
  }
  vh.copystring(text.data(), (uint32_t)text.size());
}

// Reads the platform's colour map into the cells once.
static void readcells(DzDisplay &d) {
  // Later calls stop here. Reading the platform's map again would replace colours that setcolormap
  // has put into the cells.
  if (d.colormapread)
    return;
  // cells must already have its final size, which decides how many colours are read and how long
  // the two parallel lists become. Added names start empty and added uses start at 0.
  d.readcolormap(d.cells.data(), (uint16_t)d.cells.size());
  d.cellnames.resize(d.cells.size());
  d.celluses.resize(d.cells.size());
  d.colormapread = 1;
}

// Lists the map one cell a line, or answers "fixed" on a screen that is not pseudocolor. Each line
// is in a form that parsecolor reads, so the result can be handed back to setcolormap.
void DzDisplay::getcolormap(DzValueHolder &vh) {
  if (getscreentype() != SCREEN_PSEUDOCOLOR) {
    vh.setstring(DzSlice::fromcstr("fixed"));
    return;
  }
  readcells(*this);
  std::string text;
  char buf[32];
  for (size_t i = 0; i < cells.size(); i++) {
    if (!cellnames[i].empty()) {
      text += cellnames[i];
    } else {
      // The high byte of a channel undoes the widening by 257: 0x8080 >> 8 is 128 again. The
      // longest text, "255,255,255", takes 12 bytes with its closing zero, so buf has room to
      // spare.
      snprintf(buf, sizeof buf, "%d,%d,%d", cells[i].red >> 8,
               cells[i].green >> 8, cells[i].blue >> 8);
      text += buf;
    }
    // Here the last line ends in a newline too, unlike the list of getcolornames; parsecolors
    // reads both forms alike.
    text += '\n';
  }
  vh.copystring(text.data(), (uint32_t)text.size());
}

bool DzDisplay::setcolormap(DzSlice text) {
  if (getscreentype() != SCREEN_PSEUDOCOLOR)
    return false;
  // This has to come before the loop: until the first read the names and uses may be shorter than
  // cells, and a first read after the change would overwrite the new colours.
  readcells(*this);
  for (size_t i = 0; i < cells.size(); i++) {
    cellnames[i].clear();
    // A cell without a use is given one; counts already above 0 are left alone.
    if (celluses[i] == 0)
      celluses[i] = 1;
  }
  // A cell whose line is empty or absent keeps its channel values and goes on with flags 0 and no
  // name. A line that cannot be read ends the call before storecolormap.
  if (!parsecolors(text, cells.data(), cellnames.data(),
                   (uint16_t)cells.size()))
    return false;
  storecolormap();
  return true;
}
