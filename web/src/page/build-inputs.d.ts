// What the build puts into the page's script as text: the example's files.
declare module "*.txt" {
  const text: string;
  export default text;
}
