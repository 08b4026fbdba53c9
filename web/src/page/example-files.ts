// The example the editors start with, read from examples/flowers/ when the page is built.
import frame from "../../../examples/flowers/構文２.txt";
import phrases from "../../../examples/flowers/構文.txt";
import words from "../../../examples/flowers/文字列.txt";

export const example = { words, phrases, frame };
