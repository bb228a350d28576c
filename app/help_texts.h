#pragma once
// The texts of Help > License Agreement and Help > Acknowledgments: the licence ("License", an
// HTML page made from LICENSE by the build) and the libraries used with their licences
// ("Acknowledgements", plain text), resources of the program that the toolkit's Help items read.
class HelpTexts {
public:
    HelpTexts() = delete;

    // Registers the two resources (a static library's resources are registered by hand).
    static void install();
};
